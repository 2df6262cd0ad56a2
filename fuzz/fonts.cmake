qv_add_fuzzer(fuzz_fonts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_fuzz.cpp DEPS qv_platform RUNS 8000)
