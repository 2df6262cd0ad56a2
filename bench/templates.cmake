qv_add_bench(bench_templates SOURCES ${CMAKE_CURRENT_LIST_DIR}/templates_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/templates_matrix_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_layout_templates qv_platform)
