qv_add_bench(bench_numfmt SOURCES ${CMAKE_CURRENT_LIST_DIR}/numfmt_bench.cpp DEPS qv_platform)
