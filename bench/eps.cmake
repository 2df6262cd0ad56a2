qv_add_bench(bench_eps SOURCES ${CMAKE_CURRENT_LIST_DIR}/eps_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp
  DEPS qv_export qv_platform)
