# Writes the CTest entries of a GoogleTest program, one per test suite
# (cmake -P; run after each link of the program):
#   cmake -DEXE=<program> -DOUT=<file> -DNAME=<program name>
#         -DENV=<VAR=value;...> -P QvListSuites.cmake
# Each entry runs the suite's tests in one process ("--gtest_filter=Suite.*"),
# as a developer running the program does: a process start costs more than
# most tests under the sanitizers, and there are five times as many tests as
# suites. A failing test is named in its suite's output.
foreach(v EXE OUT NAME)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "QvListSuites.cmake: -D${v}= is missing")
  endif()
endforeach()
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  # An entry that fails says why instead of the program's tests vanishing.
  file(WRITE ${OUT} "add_test(${NAME}_NOT_LISTED ${CMAKE_COMMAND} -E false)\n")
  message(WARNING "${EXE} --gtest_list_tests failed (${rc})")
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
set(suite "")
# A suite has the time its tests would have run alone (CTest's 900 s each,
# tools/test.sh), up to 45 minutes: the limit is there to end a hang.
macro(end_suite)
  if(NOT suite STREQUAL "")
    math(EXPR timeout "900 * ${count}")
    if(timeout GREATER 2700)
      set(timeout 2700)
    endif()
    # Named after the suite and its program: programs share suite names.
    set(entry "${suite}.* in ${NAME}")
    string(APPEND text "add_test([=[${entry}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
    string(APPEND text "set_tests_properties([=[${entry}]=] PROPERTIES LABELS unit TIMEOUT ${timeout} ENVIRONMENT [=[${ENV}]=])\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with "." (a comment may
  # follow for parameterised suites); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    end_suite()
    set(suite ${CMAKE_MATCH_1})
    set(count 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
end_suite()
file(WRITE ${OUT} "${text}")
