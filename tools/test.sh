#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test:
#   1. all GoogleTest suites of the normal build (GUI tests under xvfb-run);
#   2. the toolkit-free suites again, built with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer (halt on the first report);
#   3. every fuzz target: its committed corpus, then a fixed number of new
#      inputs from a fixed seed, so that a commit always gives the same
#      result (part of step 2's CTest run; long random exploration is
#      tools/fuzz-explore.sh).
# Exits non-zero on any failure; the last line is CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

tools/install-deps.sh

jobs=${QV_JOBS:-$(nproc)}

echo "== normal build"
tools/build.sh build -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_BENCH=ON -DQV_WITH_GUI=ON
echo "== tests (normal build)"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

echo "== sanitizer build (clang, ASan + UBSan, fuzz targets)"
CC=clang CXX=clang++ tools/build.sh build-asan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_WITH_GUI=OFF -DQV_BENCH=OFF
echo "== tests (sanitizer build) and fuzz targets (corpus replay, then fixed runs)"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "(took $(( $(date +%s) - start ))s so far)"
log=build-asan/ctest-last.log
set +e
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo "(whole run took $(( $(date +%s) - start ))s)"
# CTest lists skipped tests after its summary; repeat the summary so the run
# ends with it.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
