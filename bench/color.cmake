qv_add_bench(bench_color SOURCES ${CMAKE_CURRENT_LIST_DIR}/color_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_dialogs)
