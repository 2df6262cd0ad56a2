qv_add_fuzzer(fuzz_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz.cpp DEPS qv_layout_templates qv_platform
              RUNS 20000 EXPLORE tests/data/layout/*.qvf)
