#!/usr/bin/env bash
# Benchmark of zevconv's page formats against fig2dev in the same run: SVG,
# PDF and PNG of one drawing from zevconv and of the equivalent .fig from
# fig2dev, with the ratios and their target (3x). Not part of the test run.
#
#   bench/pages.sh [PROGDIR] [--records N] [--runs N] [--keep DIR]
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

if [ ! -x "$progdir/zevconv" ]; then
  echo "$progdir/zevconv is missing: build the suite first (scripts/build.sh)." >&2
  exit 1
fi

exec /usr/bin/python3 "$here/bench/pages.py" "$progdir" "$@"
