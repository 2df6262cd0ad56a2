#!/usr/bin/env bash
# Starts the editor the way a user does, with tools/run.sh, on a virtual
# display and with a home folder of its own (a first start), waits until
# its main window shows, saves a screenshot of the display for a person to
# look at (build/test-artifacts/run-sh-window.png) and closes the program.
# Fails when run.sh fails or no main window shows within QV_RUN_PATIENCE
# seconds (120).
# Usage: tools/check-run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QV_CHECK_RUN_DISPLAY:-}" ]; then
  exec env QV_CHECK_RUN_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

patience=${QV_RUN_PATIENCE:-120}
home=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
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

# run.sh replaces itself with the program, which keeps its process id.
tools/run.sh >"$log" 2>&1 &
pid=$!

window=
deadline=$(( $(date +%s) + patience ))
while [ "$(date +%s)" -lt "$deadline" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "check-run: tools/run.sh ended before the main window showed:"
    cat "$log"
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
