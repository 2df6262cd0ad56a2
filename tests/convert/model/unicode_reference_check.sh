#!/bin/sh
# Makes a committed table again from its outside sources (Debian's
# python3-pylatexenc and Python's Unicode names, with the MathML 2 entity
# sets) and fails when the committed file differs: by default
# tools/tables/unicode-reference.tsv, or what the generator given second
# (a path in the source tree) writes. Without pylatexenc it skips, and
# under CI fails.
src=$1
generator=${2:-tools/tables/gen_unicode_reference.py}
py=/usr/bin/python3
if ! "$py" -c 'import sys; sys.path.append("/usr/lib/python3/dist-packages"); import pylatexenc' 2>/dev/null; then
  if [ -n "${CI:-}" ]; then
    echo "python3-pylatexenc is missing (tools/install-deps.sh installs it)"
    exit 1
  fi
  echo "python3-pylatexenc is not installed (tools/install-deps.sh): skipped"
  exit 77
fi
exec "$py" "$src/$generator" --check
