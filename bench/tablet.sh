#!/usr/bin/env bash
# Benchmark of the tracing program on a drawing of 100,000 records: opening
# and drawing it, undo and redraws, against their budgets (1 s and 100 ms).
# Not part of the test run.
#
#   bench/tablet.sh [PROGDIR] [--records N] [--runs N]
#   bench/tablet.sh [PROGDIR] --memory [--records N] [--before PROGDIR] [--instructions]
#
# PROGDIR is the program directory with the built tablet (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"
require_built "$progdir/tablet"
exec /usr/bin/python3 "$here/bench/tablet.py" "$progdir" "$@"
