qv_add_fuzzer(fuzz_update_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_reply_fuzz.cpp DEPS qv_document RUNS 4000)
