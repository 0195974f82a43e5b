#!/usr/bin/env bash
# Benchmark of the first picture: each interactive program (nuvrak, oeffnen,
# tablet, speicher, setup) in a real window on a virtual X display, the time
# from its start to its first presented frame, against the target of 150 ms
# and against a bare SDL window's first frame (bench/sdlfloor.c, built here).
# Not part of the test run.
#
#   bench/firstframe.sh [PROGDIR] [--runs N]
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

for p in nuvrak oeffnen tablet speicher setup; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

floor="$(mktemp -d)/sdlfloor"
cc -O2 -o "$floor" "$here/bench/sdlfloor.c" $(pkg-config --cflags --libs sdl2)
status=0
/usr/bin/python3 "$here/bench/firstframe.py" "$progdir" "$floor" "$@" || status=$?
rm -rf "$(dirname "$floor")"
exit $status
