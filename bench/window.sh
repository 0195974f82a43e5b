#!/usr/bin/env bash
# Benchmark of the one window of a run: the gap between one program's last
# frame and the next program's first frame in the launcher's window
# (target: at most 50 ms), and the processor share of the run's processes
# together while the tracing program waits (target: at most 0.7 % of a
# core). Not part of the test run.
#
#   bench/window.sh [PROGDIR] [--runs N]
#
# PROGDIR is the program directory with the built programs (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{zevanort,nuvrak,oeffnen,tablet,brelvo,tamor,kelin,sordan,pivel,speicher}

exec /usr/bin/python3 "$here/bench/window.py" "$progdir" "$@"
