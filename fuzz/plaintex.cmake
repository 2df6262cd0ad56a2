qv_add_fuzzer(fuzz_plaintex SOURCES ${CMAKE_CURRENT_LIST_DIR}/plaintex_fuzz.cpp
              DEPS qv_convert_readers qv_layout_templates RUNS 800)
