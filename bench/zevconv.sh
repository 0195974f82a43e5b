#!/usr/bin/env bash
# Benchmark of zevconv against the five converters and fig2dev, in the same
# run: prints the three ratios with their targets and fig2dev's times for
# the same work. Not part of the test run.
#
#   bench/zevconv.sh [PROGDIR] [--records N] [--batch N] [--batch-records N]
#                    [--big N] [--runs N] [--keep DIR]
#
# PROGDIR is the program directory with the built programs (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
progdir="$here/build/zevanort"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  progdir="$1"
  shift
fi

"$here/scripts/deps.sh" --bench

for p in zevconv brelvo tamor kelin sordan pivel; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

exec /usr/bin/python3 "$here/bench/zevconv.py" "$progdir" "$@"
