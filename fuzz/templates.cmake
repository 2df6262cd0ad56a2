qv_add_fuzzer(fuzz_templates SOURCES ${CMAKE_CURRENT_LIST_DIR}/templates_fuzz.cpp DEPS qv_layout_templates
              RUNS 1200 EXPLORE tests/data/templates/*.qvf)
