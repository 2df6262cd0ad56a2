qv_add_fuzzer(fuzz_styleset SOURCES ${CMAKE_CURRENT_LIST_DIR}/styleset_fuzz.cpp
              DEPS qv_dialogs qv_layout_templates qv_platform RUNS 300 EXPLORE tests/data/templates/*.qvf)
target_compile_definitions(fuzz_styleset PRIVATE QV_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
