# Shared build settings and helper functions for every folder.

find_package(PkgConfig REQUIRED)

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps inside std::string at -O2 (a known
  # false positive of that release).
  add_compile_options(-Wno-restrict)
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (CXX=clang++)")
  endif()
  # The fuzzers' coverage instrumentation, for every object a fuzz target can
  # link; programs that never run under libFuzzer take it off again
  # (qv_no_fuzz_coverage).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The LLVM linker where the system has it: the programs are the same, and it
# links the test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
if(QV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# qv_no_fuzz_coverage(<target>)
#   Tests and tools never run under libFuzzer: their own code goes without
#   the fuzzers' coverage instrumentation, which costs a large part of their
#   compile time. The libraries they link keep it.
function(qv_no_fuzz_coverage target)
  if(NOT QV_FUZZ)
    return()
  endif()
  get_target_property(opts ${target} COMPILE_OPTIONS)
  if(opts)
    list(REMOVE_ITEM opts -fsanitize=fuzzer-no-link)
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${opts})
  endif()
endfunction()

# qv_library_soname(<var> <library file>)
#   The name the dynamic loader knows a library by (its SONAME), for a
#   library the program opens itself at its first use instead of linking it.
function(qv_library_soname var file)
  get_filename_component(real "${file}" REALPATH)
  set(name "")
  if(CMAKE_READELF)
    execute_process(COMMAND ${CMAKE_READELF} -d "${real}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
    if(dynamic MATCHES "Library soname: \\[([^]]+)\\]")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT name)
    get_filename_component(name "${real}" NAME)
  endif()
  set(${var} "${name}" PARENT_SCOPE)
endfunction()

# qv_add_library(<target> SOURCES ... [DEPS ...] [PKG ...])
#   A static library for one source folder. DEPS are other targets, PKG are
#   pkg-config imported targets (PkgConfig::NAME) found by the caller.
function(qv_add_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
endfunction()

# Test and benchmark programs reach the source tree, tests/data and the
# scratch folder through QV_SOURCE_DIR, QV_TEST_DATA and QV_TEST_OUT, which
# tests/test_paths.h (given to every source with -include) maps to functions
# of one generated file. The folders stay out of the object files, so a
# compiler cache shared between checkouts in different folders serves them
# all (tools/build.sh sets CCACHE_BASEDIR).
set(QV_TEST_PATHS_CPP ${PROJECT_BINARY_DIR}/qv_test_paths.cpp)
file(CONFIGURE OUTPUT ${QV_TEST_PATHS_CPP} @ONLY CONTENT [[
extern "C" const char* qv_test_data_dir() { return "@PROJECT_SOURCE_DIR@/tests/data"; }
extern "C" const char* qv_test_out_dir() { return "@PROJECT_BINARY_DIR@/test-artifacts"; }
extern "C" const char* qv_source_dir() { return "@PROJECT_SOURCE_DIR@"; }
]])
# The generated file is compiled once for all of them.
add_library(qv_test_paths OBJECT ${QV_TEST_PATHS_CPP})
qv_no_fuzz_coverage(qv_test_paths)
function(qv_use_test_paths target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "OBJECT_LIBRARY")
    target_link_libraries(${target} PRIVATE qv_test_paths)
  endif()
  # Relative, found through the project's include folder.
  target_compile_options(${target} PRIVATE "SHELL:-include tests/test_paths.h")
endfunction()

# qv_program_paths(<target>)
#   Defines qv_quillvane_bin() and qv_qvtool_bin() (declared in
#   tests/test_paths.h) for a test program that runs those programs, and the
#   macros QUILLVANE_BIN, QVTOOL_BIN and QVTOOL that name them.
function(qv_program_paths target)
  qv_program_path_macros(${target})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_program_paths.cpp)
  set(body "")
  if(TARGET quillvane)
    string(APPEND body "extern \"C\" const char* qv_quillvane_bin() { return \"$<TARGET_FILE:quillvane>\"; }\n")
  endif()
  string(APPEND body "extern \"C\" const char* qv_qvtool_bin() { return \"$<TARGET_FILE:qvtool>\"; }\n")
  file(GENERATE OUTPUT ${out} CONTENT "${body}")
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} qvtool)
endfunction()

# qv_program_path_macros(<target>)
#   The macros alone, for test objects shared by programs that define the
#   functions with qv_program_paths().
function(qv_program_path_macros target)
  target_compile_definitions(${target} PRIVATE "QUILLVANE_BIN=qv_quillvane_bin()" "QVTOOL_BIN=qv_qvtool_bin()"
                                               "QVTOOL=qv_qvtool_bin()")
endfunction()

# qv_test_objects(<name> SOURCES ... [DEPS ...])
#   Test helpers compiled once and linked into each test program that uses
#   them (target_link_libraries(<test> PRIVATE <name>)), with the settings
#   of a test program. DEPS give the headers they need; the programs link
#   the libraries themselves.
function(qv_test_objects name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  qv_use_test_paths(${name})
  qv_no_fuzz_coverage(${name})
  qv_unoptimised_test_code(${name})
endfunction()

# qv_unoptimised_test_code(<target>)
#   A test program's own code compiles without optimisation: GoogleTest's
#   macros expand to much code, whose optimisation took most of the tests'
#   compile time, while the work the tests drive runs in the libraries,
#   which stay optimised.
function(qv_unoptimised_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# qv_add_test(<name> SOURCES ... [DEPS ...] [GUI])
#   A GoogleTest executable registered with CTest. Tests run with the source
#   tree's tests/data as QV_TEST_DATA and a scratch folder as QV_TEST_OUT.
#   GUI tests are labelled "gui" and run under xvfb-run by the test command.
function(qv_add_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  qv_use_test_paths(${name})
  qv_no_fuzz_coverage(${name})
  qv_unoptimised_test_code(${name})
  set(labels unit)
  set(lock "")
  set(home "")
  if(A_GUI)
    set(labels gui)
    # GUI tests share one display, whose keyboard follows the pointer: one
    # at a time.
    set(lock RESOURCE_LOCK display)
    # The program makes its Clips and settings folders under the home folder:
    # a test run must not leave them in the real one.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-home)
    # Without the toolkit's fades, a screenshot shows a widget as it is
    # (a list just shown is not caught half way from grey).
    file(WRITE ${PROJECT_BINARY_DIR}/test-home/.config/gtk-3.0/settings.ini "[Settings]\ngtk-enable-animations=0\n")
    # (A second property: a list in one property does not survive the test
    # discovery.)
    set(home ENVIRONMENT_MODIFICATION "HOME=set:${PROJECT_BINARY_DIR}/test-home")
  endif()
  if(A_GUI)
    # Each GUI test starts the program and runs in a process of its own.
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${labels}"
                 ENVIRONMENT "QV_TEST_OUT=${PROJECT_BINARY_DIR}/test-artifacts"
                 ${home} ${lock})
  else()
    # The other programs run one process a test suite (cmake/QvListSuites.cmake).
    set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}> -DOUT=${suites} -DNAME=${name}
              -DENV=QV_TEST_OUT=${PROJECT_BINARY_DIR}/test-artifacts -P ${PROJECT_SOURCE_DIR}/cmake/QvListSuites.cmake
      BYPRODUCTS ${suites}
      VERBATIM)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${include} "if(EXISTS [=[${suites}]=])\n  include([=[${suites}]=])\nelse()\n"
                          "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
  endif()
endfunction()

# qv_add_fuzzer(<name> SOURCES ... DEPS ... RUNS <n> [SEED <s>] [EXPLORE <path>...])
#   A libFuzzer target. Under CTest it replays every file of its committed
#   corpus fuzz/corpus/<name> and then tries RUNS new inputs from the fixed
#   SEED (default 1), so that a commit gives the same result on every run;
#   see fuzz/CMakeLists.txt for how to size RUNS. EXPLORE names further
#   seed folders or files (relative to the source tree, globs allowed) that
#   only the long exploration runs of tools/fuzz-explore.sh read.
function(qv_add_fuzzer name)
  cmake_parse_arguments(A "" "RUNS;SEED;DICT" "SOURCES;DEPS;EXPLORE" ${ARGN})
  if(NOT A_RUNS)
    message(FATAL_ERROR "qv_add_fuzzer(${name}): RUNS <count of new inputs in CI> is required")
  endif()
  if(NOT A_SEED)
    set(A_SEED 1)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # Each file compiles on its own, as in a build without batches: a target
  # of one file gains nothing from a batch, and a batch of several would
  # hide an include one of them forgot.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # A fixed load address: UndefinedBehaviorSanitizer's check of dynamic
  # types caches vtable addresses inline in the instrumented code, so with a
  # randomised load address the coverage of one input, and with it the whole
  # run, would change from run to run.
  target_link_options(${name} PRIVATE -fsanitize=fuzzer -no-pie)
  # The XML parser linked in rather than loaded as a module, for the same
  # reason; the clock that stands still (fuzz/still_clock.cpp), so that
  # the dates the target writes are the same in every run.
  target_link_libraries(${name} PRIVATE qv_xml_parser_linked qv_fuzz_still_clock)
  set_property(GLOBAL APPEND PROPERTY QV_FUZZERS ${name})
  set_property(GLOBAL PROPERTY QV_FUZZ_RUNS_${name} ${A_RUNS})
  set_property(GLOBAL PROPERTY QV_FUZZ_SEED_${name} ${A_SEED})
  set_property(GLOBAL PROPERTY QV_FUZZ_EXPLORE_${name} "${A_EXPLORE}")
  set_property(GLOBAL PROPERTY QV_FUZZ_DICT_${name} "${A_DICT}")
endfunction()

# qv_add_bench(<name> SOURCES ... DEPS ...)
#   The benchmarks' shared sources (bench/CMakeLists.txt, QV_BENCH_SHARED)
#   among SOURCES are compiled once for all programs: the program links
#   their objects instead.
function(qv_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(shared "")
  foreach(src IN LISTS QV_BENCH_SHARED)
    get_filename_component(stem ${src} NAME_WE)
    foreach(s IN LISTS A_SOURCES)
      get_filename_component(abs ${s} ABSOLUTE)
      if(abs STREQUAL src)
        list(REMOVE_ITEM A_SOURCES ${s})
        list(APPEND shared qv_${stem})
      endif()
    endforeach()
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${shared} benchmark::benchmark benchmark::benchmark_main)
  qv_use_test_paths(${name})
endfunction()
