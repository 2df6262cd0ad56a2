qv_add_bench(bench_insert SOURCES ${CMAKE_CURRENT_LIST_DIR}/insert_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_editor)
