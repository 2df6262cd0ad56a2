qv_add_bench(bench_text_docs SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_docs_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
