qv_add_bench(bench_palettes SOURCES ${CMAKE_CURRENT_LIST_DIR}/palettes_bench.cpp DEPS qv_palettes_model)
