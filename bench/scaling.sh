#!/usr/bin/env bash
# Benchmark of the paths that must stay linear: zevconv on 500 and 2000
# drawings of one folder (2000 at most 4.5 times the time of 500), and
# zevbat making and entering folders 250 and 1000 levels deep with MD and
# CD (1000 at most 4 times the time of 250). Prints the times, the ratios
# with their targets and, where strace is there, the stat calls of the
# 500 drawings. Not part of the test run.
#
#   bench/scaling.sh [PROGDIR] [--runs N] [--jobs N]
#
# PROGDIR is the program directory with the built programs (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"
require_built "$progdir"/{zevconv,zevbat}
exec /usr/bin/python3 "$here/bench/scaling.py" "$progdir" "$@"
