qv_add_fuzzer(fuzz_paste SOURCES ${CMAKE_CURRENT_LIST_DIR}/paste_fuzz.cpp DEPS qv_document RUNS 350)
