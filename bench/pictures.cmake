qv_add_bench(bench_pictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
