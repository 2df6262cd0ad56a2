#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test:
#   1. the normal build (GCC, optimised), in the folder `build` that
#      tools/run.sh builds too, with the same switches (tools/configs.sh):
#      the program, qvtool, the benchmarks, and the tests only it runs
#      (tests/CMakeLists.txt, QV_TEST_SET=release): the GUI tests under
#      xvfb-run and a session bus of their own, the developer tools' tests and the picture checks, which
#      compare the program's drawing with what outside programs draw of its
#      files. It compiles every file on its own (no batches);
#   2. tools/run.sh, as a user starts it, on a virtual display: its main
#      window must show;
#   3. tools/check-includes.py: every test file the normal build does not
#      compile, and every header as the only include of an empty file,
#      compiled on its own (syntax only), so that no file leans on what a
#      neighbour included;
#   4. the sanitizer build (clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer, halt on the first report): every
#      toolkit-free suite, and every fuzz target on its committed corpus and
#      then a fixed number of new inputs from a fixed seed, so that a commit
#      always gives the same result (long random exploration is
#      tools/fuzz-explore.sh). It compiles its files in batches
#      (QV_UNITY_BUILD), which parse the shared headers once a batch.
# The normal build's tests run while steps 3 and 4 compile: the GUI tests
# spend most of their time waiting for windows, one at a time.
# Prints how long each phase took, in wall-clock and processor time.
# Exits non-zero on any failure; the last line is CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/configs.sh
start=$(date +%s)
TIMEFORMAT='   (%0R s, processor time %0U s user + %0S s system)'

tools/install-deps.sh

jobs=${QV_JOBS:-$(nproc)}

echo "== normal build (as tools/run.sh builds it)"
time tools/build.sh build "${QV_NORMAL_BUILD[@]}"

echo "== tools/run.sh starts the editor"
time tools/check-run.sh

echo "== tests of the normal build (GUI tests, tools, pictures), beside the next steps; output in build/ctest-last.log"
normal_log=build/ctest-last.log
# On a session bus of their own, as a desktop session names one: where no
# bus is named, every program of the toolkit runs dbus-launch through the
# display and waits for it on its main thread, without a limit.
(
  time xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
) >"$normal_log" 2>&1 &
normal_pid=$!

echo "== every file compiles on its own (the tests the normal build leaves out, and every header)"
includes_status=0
cmake -S . -B build-check -G Ninja "${QV_CHECK_BUILD[@]}" >/dev/null
time python3 tools/check-includes.py build-check --built-in build --jobs "$jobs" || includes_status=$?

echo "== sanitizer build (clang, ASan + UBSan, fuzz targets)"
asan_build_status=0
time CC=clang CXX=clang++ tools/build.sh build-asan "${QV_SANITIZER_BUILD[@]}" || asan_build_status=$?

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
if [ "$includes_status" -ne 0 ]; then
  echo "Files that do not compile on their own are listed above, under \"every file compiles on its own\"."
  [ "$status" -ne 0 ] || status=$includes_status
fi
if [ "$normal_status" -ne 0 ]; then
  echo "The normal build's tests FAILED (their output is above, before the sanitizer build's tests)."
  grep -E '^[0-9]+% tests passed' "$normal_log" | tail -n 1
  [ "$status" -ne 0 ] || status=$normal_status
fi
# CTest lists skipped tests after its summary; repeat the summary so the run
# ends with it.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
