qv_add_fuzzer(fuzz_convert_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_xml_fuzz.cpp DEPS qv_convert_model
              RUNS 2000 EXPLORE tests/data/convert/qvf/golden)
qv_add_fuzzer(fuzz_convert_qvf SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_qvf_fuzz.cpp DEPS qv_convert_qvf
              RUNS 1200 EXPLORE tests/data/qvf tests/data/convert/qvf/*.qvf)
