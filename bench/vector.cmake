qv_add_bench(bench_vector SOURCES ${CMAKE_CURRENT_LIST_DIR}/vector_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp
  DEPS qv_export qv_platform)
