qv_add_fuzzer(fuzz_mtef SOURCES ${CMAKE_CURRENT_LIST_DIR}/mtef_fuzz.cpp DEPS qv_convert_mtef qv_layout_templates
              RUNS 1600)

# The seeds that hold the producers' tags are written at build time into
# fuzz-seeds/<target>/, which the CI runs and the explorations read after
# the committed corpus. The writer shares the tests' builder, so the seeds
# are the equations the tests check.
set(mtef_seed_builder ${PROJECT_SOURCE_DIR}/tests/convert/mtef)
add_executable(mtef_seeds ${mtef_seed_builder}/mtef_seed_writer.cpp ${mtef_seed_builder}/mtef_helpers.cpp
                          ${mtef_seed_builder}/mtef_data_helpers.cpp)
target_include_directories(mtef_seeds PRIVATE ${PROJECT_SOURCE_DIR} ${mtef_seed_builder})
qv_no_fuzz_coverage(mtef_seeds)
# Three files: compiled each on its own, so that the writer, built only here,
# is checked to include what it uses.
set_target_properties(mtef_seeds PROPERTIES UNITY_BUILD OFF)
set(mtef_seed_files ${PROJECT_BINARY_DIR}/fuzz-seeds/fuzz_mtef/annotation
                    ${PROJECT_BINARY_DIR}/fuzz-seeds/fuzz_mtef/clipboard_text
                    ${PROJECT_BINARY_DIR}/fuzz-seeds/fuzz_mtef/one_line_text
                    ${PROJECT_BINARY_DIR}/fuzz-seeds/fuzz_mtef_fallback/eps
                    ${PROJECT_BINARY_DIR}/fuzz-seeds/fuzz_mtef_fallback/eps_one_line)
add_custom_command(OUTPUT ${mtef_seed_files}
                   COMMAND mtef_seeds ${PROJECT_BINARY_DIR}/fuzz-seeds
                   DEPENDS mtef_seeds
                   COMMENT "Writing the MTEF text seeds")
add_custom_target(mtef_seed_files ALL DEPENDS ${mtef_seed_files})
