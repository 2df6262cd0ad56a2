qv_add_fuzzer(fuzz_qvf SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvf_fuzz.cpp DEPS qv_layout_templates
              RUNS 40000 EXPLORE tests/data/qvf tests/data/layout/*.qvf tests/data/templates/*.qvf)
qv_add_fuzzer(fuzz_blob SOURCES ${CMAKE_CURRENT_LIST_DIR}/blob_fuzz.cpp DEPS qv_core RUNS 300000)
