qv_add_bench(bench_paste_latex SOURCES ${CMAKE_CURRENT_LIST_DIR}/paste_latex_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
