# One deterministic CI run of a fuzz target (cmake -P):
#   cmake -DFUZZER=<exe> -DCORPUS=<dir> [-DGENERATED=<dir>] -DWORK=<dir> -DRUNS=<n> -DSEED=<s> -P QvFuzzRun.cmake
# Every file of CORPUS is executed first, in name order (a failing file is a
# regression), then those of GENERATED (seeds the build writes), then
# exactly RUNS new inputs are tried from SEED. The seeds
# go in as an ordered list rather than as a folder, because libFuzzer reads
# a folder in the file system's order and that order would change which
# inputs it keeps and so the whole run. Nothing is written into CORPUS;
# crash files and the log go to WORK.
foreach(v FUZZER CORPUS WORK RUNS SEED)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "QvFuzzRun.cmake: -D${v}= is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(files "")
if(IS_DIRECTORY ${CORPUS})
  file(GLOB files LIST_DIRECTORIES false ${CORPUS}/*)
  list(SORT files)
endif()
if(GENERATED AND IS_DIRECTORY ${GENERATED})
  file(GLOB generated LIST_DIRECTORIES false ${GENERATED}/*)
  list(SORT generated)
  list(APPEND files ${generated})
endif()
list(LENGTH files count)
# libFuzzer cuts seed files longer than 1 MiB when it reads them: such a
# file would not replay as committed.
foreach(f IN LISTS files)
  file(SIZE ${f} size)
  if(size GREATER 1048576)
    message(FATAL_ERROR "${f}: corpus files must not exceed 1 MiB (${size} bytes)")
  endif()
  if(f MATCHES ",")
    message(FATAL_ERROR "${f}: corpus file names must not contain a comma")
  endif()
endforeach()
string(REPLACE ";" "," seed_list "${files}")
file(WRITE ${WORK}/seeds.txt "${seed_list}")

# libFuzzer counts the seeds and one empty input among its runs.
math(EXPR total "${count} + 1 + ${RUNS}")
# Comparisons seen in library code (recorded at randomised addresses) steer
# the mutations when -use_cmp is on; the exploration runs keep it, CI turns
# it off so that the mutations depend on the seed alone.
# The per-input time limit only catches a hang: it is far above what the
# slowest input takes alone under the sanitizers (a few seconds), so that a
# busy or slow machine gives the same result as an idle one. Inputs that are
# slow by a fault are found by the explorations (tools/fuzz-explore.sh -T)
# and by the count of executed inputs, which a run prints.
set(args -seed=${SEED} -runs=${total} -reload=0 -use_cmp=0 -use_memmem=0 -rss_limit_mb=2048 -timeout=300
         -print_final_stats=1 -artifact_prefix=${WORK}/)
if(count GREATER 0)
  list(APPEND args -seed_inputs=@${WORK}/seeds.txt)
endif()
if(DICT)
  list(APPEND args -dict=${DICT})
endif()
# Without address randomisation, code that behaves by address (hash tables
# inside the XML library, allocator placement) does the same on every run.
set(launcher "")
find_program(SETARCH setarch)
cmake_host_system_information(RESULT arch QUERY OS_PLATFORM)
if(SETARCH)
  execute_process(COMMAND ${SETARCH} ${arch} -R true RESULT_VARIABLE setarch_rc OUTPUT_QUIET ERROR_QUIET)
  if(setarch_rc EQUAL 0)
    set(launcher ${SETARCH} ${arch} -R)
  endif()
endif()
if(NOT launcher)
  message(STATUS "setarch -R is not available: addresses stay randomised, the run may vary slightly")
endif()
message(STATUS "${FUZZER}: ${count} corpus files, then ${RUNS} new inputs from seed ${SEED}")
# The shell's `times` gives the processor time of the run (user and system,
# its second line), which CI's budget is sized in: the wall time depends on
# what else the machine runs.
string(TIMESTAMP t0 "%s")
execute_process(COMMAND sh -c "\"$@\" >\"${WORK}/log.txt\" 2>&1; rc=$?; times >\"${WORK}/times.txt\"; exit $rc"
                        run ${launcher} ${FUZZER} ${args}
                RESULT_VARIABLE rc)
string(TIMESTAMP t1 "%s")
math(EXPR secs "${t1} - ${t0}")
# "1m2.345s" (either shell's form) in milliseconds.
function(qv_times_ms text out)
  if(text MATCHES "^([0-9]+)m([0-9]+)\\.?([0-9]*)s$")
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 ms)
    math(EXPR v "(${CMAKE_MATCH_1} * 60 + ${CMAKE_MATCH_2}) * 1000 + ${ms}")
    set(${out} ${v} PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()
set(cpu "")
file(STRINGS ${WORK}/times.txt times_lines)
list(LENGTH times_lines n)
if(n EQUAL 2)
  list(GET times_lines 1 children)
  string(REGEX MATCHALL "[0-9]+m[0-9.]+s" parts "${children}")
  list(GET parts 0 user)
  list(GET parts 1 system)
  qv_times_ms(${user} user_ms)
  qv_times_ms(${system} system_ms)
  math(EXPR total_ms "${user_ms} + ${system_ms}")
  math(EXPR total_tenths "(${total_ms} + 50) / 100")
  math(EXPR user_tenths "(${user_ms} + 50) / 100")
  math(EXPR system_tenths "(${system_ms} + 50) / 100")
  foreach(v total user system)
    math(EXPR whole "${${v}_tenths} / 10")
    math(EXPR tenth "${${v}_tenths} % 10")
    set(${v}_text "${whole}.${tenth}")
  endforeach()
  set(cpu ", processor time ${total_text}s (${user_text} user + ${system_text} system)")
endif()

# Read by pattern: a line of the log may hold an unmatched "[", which would
# join the rest of the file into one list element.
file(STRINGS ${WORK}/log.txt stat_lines REGEX "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)")
set(stats "")
foreach(line IN LISTS stat_lines)
  string(APPEND stats "  ${line}\n")
endforeach()
if(NOT rc EQUAL 0)
  # The end of the log holds the report and the name of the crash file.
  file(READ ${WORK}/log.txt log)
  string(LENGTH "${log}" n)
  if(n GREATER 12000)
    math(EXPR from "${n} - 12000")
    string(SUBSTRING "${log}" ${from} -1 log)
  endif()
  message("${log}")
  file(GLOB crashes ${WORK}/crash-* ${WORK}/leak-* ${WORK}/timeout-* ${WORK}/oom-* ${WORK}/slow-unit-*)
  message(FATAL_ERROR "fuzz run failed (exit ${rc}) after ${secs}s${cpu}; whole log: ${WORK}/log.txt; "
                      "input: ${crashes}. Reproduce with: ${FUZZER} <input>")
endif()
message(STATUS "done in ${secs}s${cpu}\n${stats}")
