qv_add_fuzzer(fuzz_palettes SOURCES ${CMAKE_CURRENT_LIST_DIR}/palettes_fuzz.cpp DEPS qv_palettes_model RUNS 4000)
