// Where tests and benchmarks find the source tree, their data and their
// scratch folder, and the programs some of them run.
//
// Every test source gets this header through the compiler's -include: the
// folders are defined in one small generated file per build instead of
// being compiled into each object file, so that a compiler cache shared
// between checkouts in different folders serves the tests of all of them.
#pragma once

extern "C" const char* qv_test_data_dir();
extern "C" const char* qv_test_out_dir();
extern "C" const char* qv_source_dir();
// Defined only in the programs that run them (see their CMakeLists.txt).
extern "C" const char* qv_quillvane_bin();
extern "C" const char* qv_qvtool_bin();

#define QV_TEST_DATA (qv_test_data_dir())
#define QV_TEST_OUT (qv_test_out_dir())
#define QV_SOURCE_DIR (qv_source_dir())
