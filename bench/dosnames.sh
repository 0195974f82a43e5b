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
# grows with the square of the folder; the default is 300 s). Both layers,
# the earlier and the one of this tree, are built here with the same
# configuration and flags.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" --bench
exec /usr/bin/python3 "$here/bench/dosnames.py" "$here" "$@"
