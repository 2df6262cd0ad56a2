#!/usr/bin/env bash
# Starts the editor the way a user does, with tools/run.sh, on a virtual
# display and with a home folder of its own (a first start), waits until
# its main window shows, saves a screenshot of the display for a person to
# look at (build/test-artifacts/run-sh-window.png) and closes the program.
# Then runs tools/run.sh from another folder with a file named relative to
# it, which the editor must open (it records the file among its recent
# files by its full name). Fails when run.sh fails, no main window shows
# within QV_RUN_PATIENCE seconds (120) or the file does not open.
# Usage: tools/check-run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ -z "${QV_CHECK_RUN_DISPLAY:-}" ]; then
  exec env QV_CHECK_RUN_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

patience=${QV_RUN_PATIENCE:-120}
home=$(mktemp -d)
pid=
stop_program() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  pid=
}
cleanup() {
  stop_program
  rm -rf "$home"
}
trap cleanup EXIT

# The compiler cache stays the user's; everything the program keeps goes
# into the new home.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
log=$home/run.log

# Says how the program ended when it died of a signal, with its threads'
# calls where the system left a core file in the folder it ran in and gdb
# is there to read it; the core is kept in build/test-artifacts.
report_crash() {
  local status=$1 dir=$2 core
  [ "$status" -gt 128 ] || return 0
  echo "check-run: the program ended with signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
  core=$(find "$dir" -maxdepth 1 -type f -name 'core*' -newer "$log" 2>/dev/null | head -n 1)
  if [ -z "$core" ]; then
    echo "check-run: no core file in $dir (the system's core pattern: $(cat /proc/sys/kernel/core_pattern 2>/dev/null))"
    return 0
  fi
  mkdir -p "$root/build/test-artifacts"
  cp "$core" "$root/build/test-artifacts/run-sh-core" 2>/dev/null || true
  if command -v gdb >/dev/null; then
    gdb -q -batch -ex "thread apply all bt 30" "$root/build/app/quillvane" "$core" 2>&1 | grep -v '^\[New LWP' || true
  else
    echo "check-run: the core is in build/test-artifacts/run-sh-core (gdb is not installed to read it)"
  fi
}

# run.sh replaces itself with the program, which keeps its process id. It
# runs in the new home, where a core file it may leave is found.
ulimit -c unlimited 2>/dev/null || true
(cd "$home" && exec "$root/tools/run.sh") >"$log" 2>&1 &
pid=$!

window=
deadline=$(( $(date +%s) + patience ))
while [ "$(date +%s)" -lt "$deadline" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=
    echo "check-run: tools/run.sh ended before the main window showed (exit status $status):"
    cat "$log"
    report_crash "$status" "$home"
    exit 1
  fi
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Quillvane' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "check-run: no main window within ${patience} s; what tools/run.sh printed:"
  cat "$log"
  exit 1
fi

mkdir -p build/test-artifacts
import -display "$DISPLAY" -window root build/test-artifacts/run-sh-window.png 2>/dev/null || true
echo "check-run: tools/run.sh showed \"$(xdotool getwindowname "$window")\" (screenshot in build/test-artifacts/run-sh-window.png)"

# A file named relative to the folder run.sh is started in is that folder's
# file. The editor opens it, records it, and ends at its first paint (the
# first editor has gone, so that the file is not handed to it).
stop_program
work=$home/work
mkdir "$work"
printf '%s' '\INFORMATION{\VERSION(5,7,0)}\SETTING{}\CONTENT{\B{\C(x)}}' >"$work/mine.qvf"
if ! (cd "$work" && QUILLVANE_EXIT_AFTER_FIRST_PAINT=1 timeout "$patience" "$root/tools/run.sh" mine.qvf) >"$log" 2>&1; then
  echo "check-run: tools/run.sh mine.qvf, run from another folder, failed or did not end; what it printed:"
  cat "$log"
  exit 1
fi
if ! grep -qxF "File1=$work/mine.qvf" "$XDG_CONFIG_HOME/quillvane/settings.ini"; then
  echo "check-run: tools/run.sh mine.qvf, run from $work, did not open $work/mine.qvf; what it printed:"
  cat "$log"
  exit 1
fi
echo "check-run: tools/run.sh run from another folder opened the file named relative to it"
