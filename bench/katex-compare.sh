#!/usr/bin/env bash
# The LaTeX -> MathML path (bench_convert_latex's, as "qvtool convert" takes
# it) against KaTeX's MathML output over the same formulas, the two taking
# turns on one processor: each one's mean and median time per formula and
# how many times faster this program is.
#
#   bench/katex-compare.sh [CORPUS] [--rounds N] [--passes N] [--cpu N] [--build DIR]
#
# CORPUS has one formula a line (../shared/bench/common-latex.txt beside the
# checkout when none is given). KaTeX comes from the npm registry into a
# scratch folder of the build folder (DIR/katex-compare, installed on the
# first run, never committed) and renders each formula (the file read as
# UTF-8, a formula between "$" without them) with
# renderToString(formula, {output: "mathml", throwOnError: false}). Each
# round runs KaTeX, then the benchmark, for the same number of passes (one
# more before them, not counted, warms each side); the mean is over every
# formula of every round, the median the median of the rounds' medians.
# Wall times depend on the load: the script prints it, and instruction
# counts (docs/DEVELOPING.md) do not depend on it.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=../shared/bench/common-latex.txt
rounds=5
passes=10
cpu=0
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --passes) passes=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) corpus=$1; shift ;;
  esac
done
bench=$build/bench/bench_convert_latex
[ -f "$corpus" ] || { echo "no corpus $corpus" >&2; exit 2; }
[ -x "$bench" ] || { echo "no $bench: build with -DQV_BENCH=ON first" >&2; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 2; }

scratch=$build/katex-compare
if [ ! -f "$scratch/node_modules/katex/package.json" ]; then
  mkdir -p "$scratch"
  npm install --prefix "$scratch" --no-audit --no-fund katex >/dev/null
fi
cat >"$scratch/time.js" <<'EOF'
// Times katex.renderToString over the corpus: one pass to warm, then
// `passes` counted; prints the mean and the median per formula in
// microseconds.
const fs = require("fs");
const katex = require(process.argv[2] + "/node_modules/katex");
const passes = Number(process.argv[4]);
const formulas = fs.readFileSync(process.argv[3], "utf8").split("\n")
  .map((l) => l.replace(/\r$/, "")).filter((l) => l.length > 0)
  .map((l) => { const m = /^\s*\$(.*)\$\s*$/.exec(l); return m ? m[1] : l; });
const options = { output: "mathml", throwOnError: false };
for (const f of formulas) katex.renderToString(f, options);
const ns = [];
for (let p = 0; p < passes; ++p)
  for (const f of formulas) {
    const start = process.hrtime.bigint();
    katex.renderToString(f, options);
    ns.push(Number(process.hrtime.bigint() - start));
  }
ns.sort((a, b) => a - b);
const mean = ns.reduce((s, v) => s + v, 0) / ns.length;
const n = ns.length;
const median = n % 2 ? ns[(n - 1) / 2] : (ns[n / 2 - 1] + ns[n / 2]) / 2;
console.log((mean / 1000).toFixed(3) + " " + (median / 1000).toFixed(3));
EOF

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); processor $cpu; $rounds rounds of $passes passes over $corpus"
ours_means=() ours_medians=() katex_means=() katex_medians=()
for ((r = 1; r <= rounds; ++r)); do
  # KaTeX's warnings about characters it does not know go nowhere: what is
  # timed is the rendering, not a terminal.
  read -r km kmed < <(taskset -c "$cpu" node "$scratch/time.js" "$PWD/$scratch" "$corpus" "$passes" 2>/dev/null)
  # The benchmark's report: "whole path  mean  median  p99" in microseconds.
  read -r om omed < <(taskset -c "$cpu" "$bench" "$corpus" --passes="$passes" --benchmark_filter='^$' 2>/dev/null |
    awk '/whole path/ {print $3, $4}')
  printf "round %d: this program mean %s median %s us; KaTeX mean %s median %s us\n" "$r" "$om" "$omed" "$km" "$kmed"
  ours_means+=("$om") ours_medians+=("$omed") katex_means+=("$km") katex_medians+=("$kmed")
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${ours_means[*]}" "${ours_medians[*]}" "${katex_means[*]}" "${katex_medians[*]}" <<'EOF'
import statistics, sys
om, omed, km, kmed = ([float(v) for v in a.split()] for a in sys.argv[1:5])
o_mean, o_median = statistics.fmean(om), statistics.median(omed)
k_mean, k_median = statistics.fmean(km), statistics.median(kmed)
print("this program: mean %.2f us, median %.2f us a formula" % (o_mean, o_median))
print("KaTeX:        mean %.2f us, median %.2f us a formula" % (k_mean, k_median))
print("KaTeX's time over this program's: %.2f by the mean, %.2f by the median" % (k_mean / o_mean, k_median / o_median))
EOF
