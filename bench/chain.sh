#!/usr/bin/env bash
# Benchmark of the launcher's conversion step: from "Einen Moment bitte ..."
# until the save program starts, all five converters on a drawing of
# 100,000 records, against the target of 1 s. Not part of the test run.
#
#   bench/chain.sh [PROGDIR] [--records N] [--runs N]
#
# PROGDIR is the program directory with the built programs (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{zevanort,nuvrak,oeffnen,brelvo,tamor,kelin,sordan,pivel}

exec /usr/bin/python3 "$here/bench/chain.py" "$progdir" "$@"
