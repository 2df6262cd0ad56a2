#!/usr/bin/env bash
# The LaTeX reader's structure against KaTeX's over real formulas: each
# formula of CORPUS read between "\[" "\]" and between "$" by this build's
# qvtool and by KaTeX, both written as MathML and cut into the constructs TeX
# decides something about (tools/latex/katex-features.js names them: where an
# operator's limits stand, fractions and stacks, table columns, brackets that
# grow, accents, the characters). Prints, for each style, the kinds of
# difference with their counts and first examples (KaTeX's words, then ours).
#
#   tools/latex/katex-compare.sh [CORPUS] [--build DIR] [--examples N]
#
# CORPUS has one formula a line (../shared/bench/common-latex.txt beside the
# checkout when none is given). KaTeX comes from the npm registry into a
# scratch folder of the build folder (DIR/katex-compare, which
# bench/katex-compare.sh installs too; on the first run, never committed, no
# part of the build); formulas KaTeX refuses
# are left out. A difference is a lead, not a fault: where TeX itself
# decides, KaTeX's MathML may say less than its pages show (it writes no
# column alignment of arrays, for one), and the model's own conventions (an
# upright Greek capital, a fence's growth) differ by design.
set -euo pipefail
cd "$(dirname "$0")/../.."

corpus=../shared/bench/common-latex.txt
build=build
examples=2
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --examples) examples=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) corpus=$1; shift ;;
  esac
done
[ -f "$corpus" ] || { echo "no corpus $corpus" >&2; exit 2; }
qvtool=$build/tools/qvtool/qvtool
[ -x "$qvtool" ] || { echo "no $qvtool: build the target qvtool first" >&2; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 2; }
scratch=$build/katex-compare
if [ ! -f "$scratch/node_modules/katex/package.json" ]; then
  mkdir -p "$scratch"
  npm install --prefix "$scratch" --no-audit --no-fund katex >/dev/null
fi
features=tools/latex/katex-features.js

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -v '^[[:space:]]*$' "$corpus" >"$work/formulas"
for style in display inline; do
  node "$features" render "$scratch" "$style" <"$work/formulas" | node "$features" features >"$work/theirs"
  : >"$work/list"
  n=0
  while IFS= read -r f; do
    n=$((n + 1))
    if [ "$style" = display ]; then printf '\\[%s\\]' "$f" >"$work/$n.tex"; else printf '$%s$' "$f" >"$work/$n.tex"; fi
    echo "convert --from latex --to mathml $work/$n.tex $work/$n.mml" >>"$work/list"
  done <"$work/formulas"
  "$qvtool" batch "$work/list" >/dev/null 2>&1 || true
  for i in $(seq 1 "$n"); do
    if [ -s "$work/$i.mml" ]; then tr -d '\n' <"$work/$i.mml"; fi
    echo
  done | node "$features" features >"$work/ours"
  echo "== $style ($n formulas, $(grep -vc '^(none)$' "$work/theirs") that KaTeX reads): kinds of difference"
  node "$features" compare "$work/formulas" "$work/theirs" "$work/ours" "$examples"
done
