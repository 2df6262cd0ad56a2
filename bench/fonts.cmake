qv_add_bench(bench_fonts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_bench.cpp DEPS qv_core qv_platform)
