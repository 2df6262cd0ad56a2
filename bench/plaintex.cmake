qv_add_bench(bench_plaintex SOURCES ${CMAKE_CURRENT_LIST_DIR}/plaintex_bench.cpp DEPS qv_convert_readers qv_layout_templates)
