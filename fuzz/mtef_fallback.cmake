qv_add_fuzzer(fuzz_mtef_fallback SOURCES ${CMAKE_CURRENT_LIST_DIR}/mtef_fallback_fuzz.cpp DEPS qv_convert_mtef
              RUNS 2500)
