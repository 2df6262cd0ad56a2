# The corpus holds long inputs too (every template fixture in one equation,
# 22 KB): their mutations cost more each, so fewer runs fill the time.
qv_add_fuzzer(fuzz_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz.cpp DEPS qv_layout_templates qv_platform
              RUNS 1400 EXPLORE tests/data/layout/*.qvf)
