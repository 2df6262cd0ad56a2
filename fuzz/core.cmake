# The corpus holds long inputs too (every template fixture in one equation,
# a long settings section): their mutations cost more each, so fewer runs
# fill the time.
qv_add_fuzzer(fuzz_qvf SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvf_fuzz.cpp DEPS qv_layout_templates
              RUNS 3500 EXPLORE tests/data/qvf tests/data/layout/*.qvf tests/data/templates/*.qvf)
qv_add_fuzzer(fuzz_blob SOURCES ${CMAKE_CURRENT_LIST_DIR}/blob_fuzz.cpp DEPS qv_core RUNS 300000)
