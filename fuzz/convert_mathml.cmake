qv_add_fuzzer(fuzz_convert_mathml SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_mathml_fuzz.cpp
              DEPS qv_convert_readers qv_layout_templates RUNS 900 EXPLORE tests/data/convert/mathml
              DICT ${CMAKE_CURRENT_LIST_DIR}/convert_mathml.dict)
