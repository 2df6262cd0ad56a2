qv_add_bench(bench_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_editor)
