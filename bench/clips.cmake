qv_add_bench(bench_clips SOURCES ${CMAKE_CURRENT_LIST_DIR}/clips_bench.cpp DEPS qv_platform)
