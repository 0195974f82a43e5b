#!/usr/bin/env bash
# Benchmark of the DOS layer's names in large folders, against the layer as it
# was before it kept its names per folder (a build of an earlier commit made
# in the same run): listing and opening in folders of 4,000, 12,000 and
# 100,000 long names, and brelvo in a program directory beside 20,000 long
# names. Prints times and ratios. Not part of the test run.
#
#   bench/dosnames.sh [--before REV] [--sizes 4000,12000,100000]
#                     [--brelvo-names 20000] [--limit SECONDS] [--keep DIR]
#
# --limit ends a measurement of the earlier layer that takes longer (its cost
# grows with the square of the folder; the default is 300 s). The current
# layer is taken from build/ of this tree: build it first (scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" --bench
for f in "$here/build/src/platform/dos/libzev_dos.a" "$here/build/zevanort/brelvo"; do
  if [ ! -e "$f" ]; then
    echo "$f is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done
exec /usr/bin/python3 "$here/bench/dosnames.py" "$here" "$@"
