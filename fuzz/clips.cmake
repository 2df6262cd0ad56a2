qv_add_fuzzer(fuzz_clips SOURCES ${CMAKE_CURRENT_LIST_DIR}/clips_fuzz.cpp DEPS qv_platform RUNS 400)
