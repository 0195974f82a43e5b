#!/usr/bin/env bash
# Peak memory of the five converters and zevconv on drawings of 100,000 and
# 1,000,000 records, with the ratio of the two peaks: memory must not grow
# with the drawing. Not part of the test run.
#
#   bench/memory.sh [PROGDIR] [--small N] [--big N] [--keep DIR]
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

exec /usr/bin/python3 "$here/bench/memory.py" "$progdir" "$@"
