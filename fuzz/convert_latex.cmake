qv_add_fuzzer(fuzz_convert_latex SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_latex_fuzz.cpp DEPS qv_convert_readers qv_layout_templates
              RUNS 2500 EXPLORE tests/data/convert/latex)
