qv_add_bench(bench_mainboxes SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainboxes_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_dialogs)
