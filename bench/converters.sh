#!/usr/bin/env bash
# Benchmark of the five converters against fig2dev on the same drawing, in the
# same run: prints the speed ratios with their targets and the converters'
# peak memory at two drawing sizes. Not part of the test run.
#
#   bench/converters.sh [PROGDIR] [--records N] [--big N] [--runs N] [--keep DIR]
#
# --big 0 leaves out the memory runs.
#
# PROGDIR is the program directory with the built converters (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{brelvo,tamor,kelin,sordan,pivel}

exec /usr/bin/python3 "$here/bench/converters.py" "$progdir" "$@"
