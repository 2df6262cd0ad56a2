qv_add_bench(bench_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp DEPS qv_convert_qvf qv_layout_templates)
