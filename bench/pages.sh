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
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir/zevconv"

exec /usr/bin/python3 "$here/bench/pages.py" "$progdir" "$@"
