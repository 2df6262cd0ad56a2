qv_add_fuzzer(fuzz_convert_asciimath SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_asciimath_fuzz.cpp
              DEPS qv_convert_readers qv_layout_templates RUNS 400)
