qv_add_fuzzer(fuzz_usercolors SOURCES ${CMAKE_CURRENT_LIST_DIR}/usercolors_fuzz.cpp DEPS qv_dialogs RUNS 1000)
