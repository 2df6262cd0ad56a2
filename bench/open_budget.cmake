# What an open document costs in memory, for the budget of the documents
# kept open (platform/openbudget.h): the heap is metered, so the program
# carries the tests' heap meter in place of the C library's entry points.
qv_add_bench(bench_open_budget SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_budget_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp ${PROJECT_SOURCE_DIR}/tests/heap_meter.cpp
  DEPS qv_document)
target_include_directories(bench_open_budget PRIVATE ${PROJECT_SOURCE_DIR})
