qv_add_fuzzer(fuzz_embedded SOURCES ${CMAKE_CURRENT_LIST_DIR}/embedded_fuzz.cpp DEPS qv_platform RUNS 18000)
