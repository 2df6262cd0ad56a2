qv_add_fuzzer(fuzz_pictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures_fuzz.cpp DEPS qv_document RUNS 40000
              EXPLORE build/test-artifacts/pictures/*)
qv_add_fuzzer(fuzz_hidden_block SOURCES ${CMAKE_CURRENT_LIST_DIR}/hidden_block_fuzz.cpp DEPS qv_document
              RUNS 3000 EXPLORE tests/data/templates/*.qvf tests/data/layout/*.qvf)
