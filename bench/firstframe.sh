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
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{nuvrak,oeffnen,tablet,speicher,setup}

floor="$(mktemp -d)/sdlfloor"
cc -O2 -o "$floor" "$here/bench/sdlfloor.c" $(pkg-config --cflags --libs sdl2)
status=0
/usr/bin/python3 "$here/bench/firstframe.py" "$progdir" "$floor" "$@" || status=$?
rm -rf "$(dirname "$floor")"
exit $status
