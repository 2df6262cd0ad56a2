qv_add_bench(bench_clipgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipgrid_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
