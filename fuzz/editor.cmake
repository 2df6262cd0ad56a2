qv_add_fuzzer(fuzz_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_actions.cpp
               ${CMAKE_CURRENT_LIST_DIR}/tree_links.cpp ${CMAKE_CURRENT_LIST_DIR}/layout_match.cpp DEPS qv_editor
               RUNS 200)
