qv_add_bench(bench_mathtype SOURCES ${CMAKE_CURRENT_LIST_DIR}/mathtype_bench.cpp DEPS qv_convert_mathtype)
