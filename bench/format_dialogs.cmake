qv_add_bench(bench_format_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_dialogs_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_dialogs)
