qv_add_bench(bench_mtef SOURCES ${CMAKE_CURRENT_LIST_DIR}/mtef_bench.cpp DEPS qv_convert_mtef)
