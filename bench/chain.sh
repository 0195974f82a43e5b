#!/usr/bin/env bash
# Benchmark of the launcher's conversion step: from "Einen Moment bitte ..."
# until the save program starts, all five converters on a drawing of
# 100,000 records, against the target of 1 s. Not part of the test run.
#
#   bench/chain.sh [PROGDIR] [--records N] [--runs N]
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

for p in zevanort nuvrak oeffnen brelvo tamor kelin sordan pivel; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

exec /usr/bin/python3 "$here/bench/chain.py" "$progdir" "$@"
