qv_add_fuzzer(fuzz_convert_speech SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_speech_fuzz.cpp
              DEPS qv_convert_readers qv_layout_templates RUNS 350)
