qv_add_fuzzer(fuzz_mathtype SOURCES ${CMAKE_CURRENT_LIST_DIR}/mathtype_fuzz.cpp DEPS qv_convert_mathtype qv_layout_templates
              RUNS 8000)
