#!/usr/bin/env bash
# Runs GUI test programs the way a screen-reader user runs the program: on a
# session bus of its own with the accessibility bus and registry started from
# it, the toolkit's accessibility bridge on, and a client (at_walker) that
# listens to every event and walks every window's accessible objects while
# the tests open and close their windows. Any GTK, ATK or GLib critical or
# warning fails the tests, as in every GUI test.
#
# Usage: under_screen_reader.sh WALKER PROGRAM[:GTEST_FILTER] ...
# Each PROGRAM runs with its filter; the exit status is the first failure's.
set -u
walker=$1
shift
if ! command -v dbus-run-session > /dev/null 2>&1; then
  echo "dbus-run-session is missing (tools/install-deps.sh installs dbus)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
if [ -z "${QV_AT_SESSION:-}" ]; then
  # Start again inside a session bus of our own; the bridge's socket goes
  # into a short folder of its own (the path of a socket is limited).
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/qv-at.XXXXXX")
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR=$runtime QV_AT_SESSION=1 dbus-run-session -- "$0" "$walker" "$@"
  exit $?
fi
unset NO_AT_BRIDGE
state=$XDG_RUNTIME_DIR
"$walker" "$state/ready" "$state/stop" 1800 > "$state/walker.log" 2>&1 &
walker_pid=$!
# The walker is ready once its listeners are registered (it writes the
# file then); it gives up by itself when it cannot reach the bus.
while [ ! -f "$state/ready" ]; do
  if ! kill -0 "$walker_pid" 2> /dev/null; then
    echo "the accessibility client did not start:"
    cat "$state/walker.log"
    exit 1
  fi
  sleep 0.1
done
status=0
for run in "$@"; do
  program=${run%%:*}
  filter='*'
  [ "$program" != "$run" ] && filter=${run#*:}
  echo "== $(date +%T) $program"
  "$program" --gtest_filter="$filter"
  rc=$?
  [ "$status" -eq 0 ] && status=$rc
done
touch "$state/stop"
wait "$walker_pid"
cat "$state/walker.log"
# The tests must have been seen: a bridge that never reached the bus would
# let them pass unheard.
if ! grep -q "applications seen:.*app_tests\|applications seen:.*window_walk" "$state/walker.log"; then
  echo "the accessibility client never saw the tests' windows"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
