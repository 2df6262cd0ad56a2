#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test:
#   1. the normal build (GCC, optimised): the program, qvtool, the
#      benchmarks, and the tests only it runs (tests/CMakeLists.txt,
#      QV_TEST_SET=release): the GUI tests under xvfb-run, the developer
#      tools' tests and the picture checks, which compare the program's
#      drawing with what outside programs draw of its files;
#   2. the sanitizer build (clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer, halt on the first report): every
#      toolkit-free suite, and every fuzz target on its committed corpus and
#      then a fixed number of new inputs from a fixed seed, so that a commit
#      always gives the same result (long random exploration is
#      tools/fuzz-explore.sh).
# The normal build's tests run while the sanitizer build compiles: the GUI
# tests spend most of their time waiting for windows, one at a time.
# Both builds are unity builds (QV_UNITY_BUILD): a run from a fresh clone
# compiles everything, and batches of files parse the shared headers once.
# Prints how long each phase took, in wall-clock and processor time.
# Exits non-zero on any failure; the last line is CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
TIMEFORMAT='   (%0R s, processor time %0U s user + %0S s system)'

tools/install-deps.sh

jobs=${QV_JOBS:-$(nproc)}

echo "== normal build"
time tools/build.sh build -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_TEST_SET=release -DQV_BENCH=ON -DQV_WITH_GUI=ON -DQV_UNITY_BUILD=ON

echo "== tests of the normal build (GUI tests, tools, pictures), beside the sanitizer build; output in build/ctest-last.log"
normal_log=build/ctest-last.log
(
  time xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
) >"$normal_log" 2>&1 &
normal_pid=$!

echo "== sanitizer build (clang, ASan + UBSan, fuzz targets)"
asan_build_status=0
time CC=clang CXX=clang++ tools/build.sh build-asan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_WITH_GUI=OFF -DQV_BENCH=OFF -DQV_TEST_SET=all -DQV_UNITY_BUILD=ON || asan_build_status=$?

normal_status=0
wait "$normal_pid" || normal_status=$?
echo "== tests of the normal build (finished $(( $(date +%s) - start ))s after the start)"
cat "$normal_log"
[ "$asan_build_status" -eq 0 ] || { echo "The sanitizer build FAILED."; exit "$asan_build_status"; }

echo "== tests (sanitizer build) and fuzz targets (corpus replay, then fixed runs)"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
log=build-asan/ctest-last.log
set +e
time ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo "(whole run took $(( $(date +%s) - start ))s)"
if [ "$normal_status" -ne 0 ]; then
  echo "The normal build's tests FAILED (their output is above, before the sanitizer build's tests)."
  grep -E '^[0-9]+% tests passed' "$normal_log" | tail -n 1
  [ "$status" -ne 0 ] || status=$normal_status
fi
# CTest lists skipped tests after its summary; repeat the summary so the run
# ends with it.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
