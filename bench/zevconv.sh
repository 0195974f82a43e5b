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
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{zevconv,brelvo,tamor,kelin,sordan,pivel}

exec /usr/bin/python3 "$here/bench/zevconv.py" "$progdir" "$@"
