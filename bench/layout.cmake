qv_add_bench(bench_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_layout_templates qv_platform)
