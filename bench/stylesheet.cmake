qv_add_bench(bench_stylesheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylesheet_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_dialogs)
