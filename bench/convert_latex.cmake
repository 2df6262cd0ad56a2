qv_add_bench(bench_convert_latex SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_latex_bench.cpp DEPS qv_convert_readers)
