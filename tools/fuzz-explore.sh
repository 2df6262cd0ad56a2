#!/usr/bin/env bash
# Long fuzzing with random seeds, outside CI. Runs each fuzz target for a
# chosen time from its committed corpus (fuzz/corpus/<target>) and the extra
# seeds its fuzz/*.cmake file names (EXPLORE, mostly tests/data), then merges
# into the committed corpus the fewest new inputs that reach code the corpus
# did not reach (libFuzzer's set-cover merge over edges, not hit counts), so
# that the deterministic CI runs replay them from then on.
#
# Usage: tools/fuzz-explore.sh [-t SECONDS] [-T SECONDS] [-j PARALLEL] [-b BUILD] [--no-merge] [TARGET...]
#   -t  seconds per target (default 600)
#   -T  seconds one input may take before it counts as a hang (default 10;
#       give more on a loaded machine, where a sanitizer build runs slowly)
#   -j  targets at a time (default 2; the machine is shared)
#   -b  sanitizer build folder with QV_FUZZ=ON (default build-asan)
#   --no-merge  leave the committed corpora alone
# Without TARGET, every target of the build runs.
#
# A finding (crash, leak, timeout, out-of-memory) stops that target; its
# input is kept in BUILD/fuzz-explore/<target>/ and named in the summary
# with the seed that found it. Minimise it (<target> -minimize_crash=1
# -runs=10000 <input>), fix the fault, and commit the input into the
# target's corpus with the fix. Then `git status fuzz/corpus` shows the
# merged growth to review and commit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=600
unit_timeout=10
parallel=2
build=build-asan
merge=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -t) seconds=$2; shift 2 ;;
    -T) unit_timeout=$2; shift 2 ;;
    -j) parallel=$2; shift 2 ;;
    -b) build=$2; shift 2 ;;
    --no-merge) merge=0; shift ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
# The build folder as an absolute path (a copy elsewhere keeps a long run
# apart from rebuilds).
case $build in /*) ;; *) build=$root/$build ;; esac
if [ ! -f "$build/fuzzers.txt" ]; then
  echo "$build/fuzzers.txt is missing: build the sanitizer build with -DQV_FUZZ=ON first (see docs/DEVELOPING.md)" >&2
  exit 2
fi
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -v '^$' "$build/fuzzers.txt")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# One target: fuzz, then merge. Writes a one-line result to its work folder.
explore() {
  local t=$1
  local exe=$build/fuzz/$t
  local work=$build/fuzz-explore/$t
  local corpus=$root/fuzz/corpus/$t
  rm -rf "$work"
  mkdir -p "$work/new" "$corpus"
  local seed
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  local extra=()
  if [ -f "$build/fuzz-explore/$t.seeds" ]; then
    while read -r pattern; do
      [ -n "$pattern" ] || continue
      for p in $root/$pattern; do
        [ -e "$p" ] && extra+=("$p")
      done
    done < "$build/fuzz-explore/$t.seeds"
  fi
  # Seeds the build writes (fuzz/CMakeLists.txt) count as one more folder.
  [ -d "$build/fuzz-seeds/$t" ] && extra+=("$build/fuzz-seeds/$t")
  # Files go in through -seed_inputs, folders as corpus folders after the
  # first one, which receives the new inputs.
  local dirs=() files=()
  for p in "${extra[@]}"; do
    if [ -d "$p" ]; then dirs+=("$p"); else files+=("$p"); fi
  done
  local args=(-seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$unit_timeout"
              -print_final_stats=1 -artifact_prefix="$work/")
  if [ ${#files[@]} -gt 0 ]; then
    (IFS=,; echo "${files[*]}") > "$work/seed-files.txt"
    args+=(-seed_inputs=@"$work/seed-files.txt")
  fi
  local dict=""
  # $build is absolute by now.
  [ -f "$build/fuzz-explore/$t.dict-path" ] && dict=$(head -n 1 "$build/fuzz-explore/$t.dict-path")
  [ -n "$dict" ] && args+=(-dict="$dict")
  local rc=0
  "$exe" "${args[@]}" "$work/new" "$corpus" "${dirs[@]}" > "$work/log.txt" 2>&1 || rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -n 1)
  local found
  found=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | head -n 1)
  local added=0
  if [ "$merge" = 1 ] && [ -z "$found" ]; then
    local before after
    before=$(find "$corpus" -type f | wc -l)
    "$exe" -set_cover_merge=1 -use_counters=0 -rss_limit_mb=2048 -timeout="$unit_timeout" "$corpus" "$work/new" > "$work/merge.txt" 2>&1 || rc=$?
    after=$(find "$corpus" -type f | wc -l)
    added=$((after - before))
  fi
  if [ -n "$found" ]; then
    echo "$t: FOUND $found (seed $seed, ${runs:-?} inputs; log $work/log.txt)" > "$work/result.txt"
  elif [ "$rc" != 0 ]; then
    echo "$t: FAILED with exit $rc (seed $seed; log $work/log.txt)" > "$work/result.txt"
  else
    echo "$t: ${runs:-?} inputs in ${seconds}s, seed $seed, $added new corpus files" > "$work/result.txt"
  fi
  cat "$work/result.txt"
}

status=0
pids=()
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "$t: no such fuzz target in $build" >&2
    status=2
    continue
  fi
  explore "$t" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
done
wait || true

echo "== summary"
for t in "${targets[@]}"; do
  r=$build/fuzz-explore/$t/result.txt
  [ -f "$r" ] || continue
  cat "$r"
  grep -q ': \(FOUND\|FAILED\)' "$r" && status=1
done
exit $status
