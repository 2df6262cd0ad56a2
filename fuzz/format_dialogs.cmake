qv_add_fuzzer(fuzz_format_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_dialogs_fuzz.cpp DEPS qv_dialogs RUNS 1000)
