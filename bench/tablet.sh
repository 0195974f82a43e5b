#!/usr/bin/env bash
# Benchmark of the tracing program on a drawing of 100,000 records: opening
# and drawing it, undo and redraws, against their budgets (1 s and 100 ms).
# Not part of the test run.
#
#   bench/tablet.sh [PROGDIR] [--records N] [--runs N]
#   bench/tablet.sh [PROGDIR] --memory [--records N] [--before PROGDIR]
#
# PROGDIR is the program directory with the built tablet (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
progdir="$here/build/zevanort"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  progdir="$1"
  shift
fi
if [ ! -x "$progdir/tablet" ]; then
  echo "$progdir/tablet is missing: build the suite first (scripts/build.sh)." >&2
  exit 1
fi
exec /usr/bin/python3 "$here/bench/tablet.py" "$progdir" "$@"
