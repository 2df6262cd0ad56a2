#!/usr/bin/env bash
# Runs the GUI tests of a build folder as a busy desktop runs them, several
# times in a row, and counts the runs that fail; or runs any command once
# under the same load (--around), such as the whole CI run. The load:
#   - the tests (or the command) are pinned to a few processors (taskset),
#     and on each of those processors busy loops compete with them;
#   - a second virtual display shows a program that draws all the time
#     (ImageMagick's animate, pinned to the same processors);
#   - with --memory, programs that write through arrays of a gigabyte over
#     and over, on the tests' processors and on the others: they take the
#     caches and the memory's bandwidth from everything else, as a build or
#     a browser beside the tests does;
#   - with --wm, a window manager (openbox) on the tests' display for the
#     whole series, as a desktop has one (the tests that need a manager use
#     it instead of starting their own);
#   - a session bus for the tests, as a desktop session has one: each run
#     starts its own (dbus-run-session), and the toolkit the accessibility
#     bus and its registry from it, which watch the tests' display, as they
#     do for a user.
# The GUI tests run as tools/test.sh runs them: under xvfb-run and a session
# bus of their own, with as many CTest jobs as processors. Prints each run's CTest summary and the failed
# tests, then the count of runs that failed; exits non-zero when one did.
# The logs of the failed runs stay in BUILD_DIR/gui-load/.
#
# Usage: tools/gui-load.sh [--runs N] [--cores LIST] [--hogs N] [--memory N [--memory-mb MB]] [--wm]
#                          [BUILD_DIR] [-- CTEST_ARGUMENTS...]
#        tools/gui-load.sh [--cores LIST] [--hogs N] [--memory N] --around COMMAND...
#   --runs N      runs in a row (10)
#   --cores LIST  the processors of the tests, in taskset's form (0,1)
#   --hogs N      busy loops on each of those processors (2)
#   --memory N    programs writing through arrays on those processors, and
#                 as many on the other processors (0)
#   --memory-mb MB  the size of each of their arrays (1024)
#   --wm          openbox on the tests' display while they run
#   BUILD_DIR     a built folder with the GUI tests (build)
#   CTEST_ARGUMENTS  which tests, instead of the GUI tests (-L gui)
#   --around COMMAND...  runs the command once under the load instead, and
#                 exits with its status
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10
cores=0,1
hogs=2
memory=0
memory_mb=1024
wm=0
build=build
ctest_args=()
around=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --hogs) hogs=$2; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --memory-mb) memory_mb=$2; shift 2 ;;
    --wm) wm=1; shift ;;
    --around) shift; around=("$@"); break ;;
    --) shift; ctest_args=("$@"); break ;;
    -*) echo "gui-load: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
[ ${#ctest_args[@]} -gt 0 ] || ctest_args=(-L gui)
if [ ${#around[@]} -eq 0 ] && [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "gui-load: $build is no built folder (tools/build.sh $build ... first)" >&2
  exit 2
fi
needed=(taskset xvfb-run Xvfb dbus-run-session animate)
[ "$wm" -eq 0 ] || needed+=(openbox)
[ "$memory" -eq 0 ] || needed+=(python3)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "gui-load: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
done

# The processors of the list ("0-2,5" is 0 1 2 5).
processors=()
IFS=, read -ra parts <<<"$cores"
for p in "${parts[@]}"; do
  if [[ $p == *-* ]]; then
    for ((i = ${p%-*}; i <= ${p#*-}; ++i)); do processors+=("$i"); done
  else
    processors+=("$p")
  fi
done

pids=()
cleanup() {
  # Only what this script started, by process id.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for p in "${processors[@]}"; do
  for ((i = 0; i < hogs; ++i)); do
    taskset -c "$p" sh -c 'while :; do :; done' &
    pids+=($!)
  done
done

# The programs that write through memory: each fills its array in pieces
# of 64 KB, a new value every pass, for ever. As many on the tests'
# processors as on the others (none there when the tests have them all).
others=()
for ((p = 0; p < $(nproc); ++p)); do
  [[ " ${processors[*]} " == *" $p "* ]] || others+=("$p")
done
other_cores=$(IFS=,; echo "${others[*]}")
writer='import sys
size = int(sys.argv[1]) << 20
array = memoryview(bytearray(size))
piece = 1 << 16
value = 0
while True:
    value = (value + 1) % 256
    fill = bytes([value]) * piece
    for at in range(0, size - piece + 1, piece):
        array[at:at + piece] = fill'
for ((i = 0; i < memory; ++i)); do
  taskset -c "$cores" python3 -c "$writer" "$memory_mb" &
  pids+=($!)
  if [ -n "$other_cores" ]; then
    taskset -c "$other_cores" python3 -c "$writer" "$memory_mb" &
    pids+=($!)
  fi
done

# The second display, with its drawing program; Xvfb picks a free number.
numfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$numfile" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
other=:$(head -n 1 "$numfile")
rm -f "$numfile"
if [ "$other" = ":" ]; then
  echo "gui-load: the second display did not start" >&2
  exit 1
fi
DISPLAY=$other taskset -c "$cores" animate -delay 1 -loop 0 -size 640x480 \
  plasma:fractal plasma:fractal plasma:fractal plasma:fractal >/dev/null 2>&1 &
pids+=($!)

# The tests get a bus of their own, never the desktop's.
unset DBUS_SESSION_BUS_ADDRESS
load="processors $cores, $hogs busy loops on each, a drawing program on display $other, a session bus for the tests"
[ "$wm" -eq 0 ] || load+=", openbox on the tests' display"
if [ "$memory" -gt 0 ]; then
  load+=", $memory program(s) writing through $memory_mb MB on them"
  [ -z "$other_cores" ] || load+=" and $memory on processors $other_cores"
fi

if [ ${#around[@]} -gt 0 ]; then
  echo "gui-load: ${around[*]} on $load"
  start=$(date +%s)
  status=0
  taskset -c "$cores" "${around[@]}" || status=$?
  echo "gui-load: ${around[*]} ended with status $status after $(( $(date +%s) - start )) s" \
    "(load $(cut -d' ' -f1-3 /proc/loadavg))"
  exit "$status"
fi

logs=$build/gui-load
rm -rf "$logs"
mkdir -p "$logs"
echo "gui-load: $runs runs of ctest ${ctest_args[*]} in $build on $load"
failed=0
for ((run = 1; run <= runs; ++run)); do
  log=$logs/run-$run.log
  start=$(date +%s)
  status=0
  tests=(dbus-run-session -- ctest --test-dir "$build" "${ctest_args[@]}" -j "${#processors[@]}" --output-on-failure
    --timeout 600)
  # With --wm the display's first program is the manager; the tests start
  # once it has taken the display (openbox runs its --startup command then).
  [ "$wm" -eq 0 ] || tests=(sh -c 'ready=$(mktemp -u); openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
    manager=$!
    while [ ! -e "$ready" ] && kill -0 "$manager" 2>/dev/null; do sleep 0.1; done
    rm -f "$ready"
    status=0
    "$@" || status=$?
    kill "$manager"
    exit "$status"' gui-load "${tests[@]}")
  taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" "${tests[@]}" >"$log" 2>&1 || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
  echo "run $run: ${summary:-no CTest summary} ($(( $(date +%s) - start )) s, load $(cut -d' ' -f1-3 /proc/loadavg))"
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    sed -n '/^The following tests FAILED/,/^Errors while running/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
  else
    rm -f "$log"
  fi
done
echo "gui-load: $failed of $runs runs failed"
[ "$failed" -eq 0 ]
