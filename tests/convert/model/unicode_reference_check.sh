#!/bin/sh
# Makes tools/tables/unicode-reference.tsv again from its sources (Debian's
# python3-pylatexenc and Python's Unicode names) and fails when the
# committed file differs. Without pylatexenc it skips, and under CI fails.
src=$1
py=/usr/bin/python3
if ! "$py" -c 'import sys; sys.path.append("/usr/lib/python3/dist-packages"); import pylatexenc' 2>/dev/null; then
  if [ -n "${CI:-}" ]; then
    echo "python3-pylatexenc is missing (tools/install-deps.sh installs it)"
    exit 1
  fi
  echo "python3-pylatexenc is not installed (tools/install-deps.sh): skipped"
  exit 77
fi
exec "$py" "$src/tools/tables/gen_unicode_reference.py" --check
