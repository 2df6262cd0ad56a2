qv_add_fuzzer(fuzz_svg_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/svg_read_fuzz.cpp DEPS qv_export RUNS 3000)
qv_add_fuzzer(fuzz_pdf_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_replay_fuzz.cpp DEPS qv_export RUNS 3000
              DICT ${CMAKE_CURRENT_LIST_DIR}/pdf_replay.dict)
