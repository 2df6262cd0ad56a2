#!/usr/bin/env bash
# Configures and builds one build folder.
# Usage: tools/build.sh DIR [--target T] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
# Lets a clone in another folder hit the same compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
jobs=${QV_JOBS:-$(nproc)}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs" "${target[@]}"
