qv_add_bench(bench_keystroke SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
