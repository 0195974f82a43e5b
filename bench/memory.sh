#!/usr/bin/env bash
# Peak memory of the five converters and zevconv on drawings of 100,000 and
# 1,000,000 records, with the ratio of the two peaks: memory must not grow
# with the drawing. Not part of the test run.
#
#   bench/memory.sh [PROGDIR] [--small N] [--big N] [--keep DIR]
#
# PROGDIR is the program directory with the built programs (default:
# build/zevanort of this tree; build it first with scripts/build.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument progdir "$here/build/zevanort" "$@"
shift "$taken"

"$here/scripts/deps.sh" --bench

require_built "$progdir"/{zevconv,brelvo,tamor,kelin,sordan,pivel}

exec /usr/bin/python3 "$here/bench/memory.py" "$progdir" "$@"
