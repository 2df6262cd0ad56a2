qv_add_bench(bench_convert_mathml SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_mathml_bench.cpp DEPS qv_convert_readers)
