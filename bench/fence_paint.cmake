qv_add_bench(bench_fence_paint SOURCES ${CMAKE_CURRENT_LIST_DIR}/fence_paint_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp
  DEPS qv_document)
