qv_add_bench(bench_autosave SOURCES ${CMAKE_CURRENT_LIST_DIR}/autosave_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
