qv_add_bench(bench_clipboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipboard_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
