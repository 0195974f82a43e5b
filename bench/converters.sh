#!/usr/bin/env bash
# Benchmark of the five converters against fig2dev on the same drawing, in the
# same run: prints the speed ratios with their targets and the converters'
# peak memory at two drawing sizes. Not part of the test run.
#
#   bench/converters.sh [PROGDIR] [--records N] [--big N] [--runs N] [--keep DIR]
#
# --big 0 leaves out the memory runs.
#
# PROGDIR is the program directory with the built converters (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
progdir="$here/build/zevanort"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  progdir="$1"
  shift
fi

"$here/scripts/deps.sh" --bench

for p in brelvo tamor kelin sordan pivel; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

exec /usr/bin/python3 "$here/bench/converters.py" "$progdir" "$@"
