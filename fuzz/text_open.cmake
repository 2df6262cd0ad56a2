qv_add_fuzzer(fuzz_text_open SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_open_fuzz.cpp DEPS qv_document RUNS 300
              EXPLORE tests/data/convert/latex/* tests/data/convert/mathml/*
              DICT ${CMAKE_CURRENT_LIST_DIR}/convert_mathml.dict)
qv_add_fuzzer(fuzz_ole_translate SOURCES ${CMAKE_CURRENT_LIST_DIR}/ole_translate_fuzz.cpp DEPS qv_document
              RUNS 9500)
