qv_add_fuzzer(fuzz_eps SOURCES ${CMAKE_CURRENT_LIST_DIR}/eps_fuzz.cpp DEPS qv_export
              RUNS 2500 EXPLORE tests/data/templates/*.qvf tests/data/layout/*.qvf)
