qv_add_bench(bench_doccommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/doccommands_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
