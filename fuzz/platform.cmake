qv_add_fuzzer(fuzz_numparse SOURCES ${CMAKE_CURRENT_LIST_DIR}/numparse_fuzz.cpp DEPS qv_platform RUNS 200000)
qv_add_fuzzer(fuzz_instance_link SOURCES ${CMAKE_CURRENT_LIST_DIR}/instance_link_fuzz.cpp DEPS qv_platform RUNS 150000)
