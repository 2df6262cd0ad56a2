qv_add_fuzzer(fuzz_convert_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_xml_fuzz.cpp DEPS qv_convert_model)
qv_add_fuzzer(fuzz_convert_qvf SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_qvf_fuzz.cpp DEPS qv_convert_qvf)
