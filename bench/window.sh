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
here="$(cd "$(dirname "$0")/.." && pwd)"
progdir="$here/build/zevanort"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  progdir="$1"
  shift
fi

"$here/scripts/deps.sh" --bench

for p in zevanort nuvrak oeffnen tablet brelvo tamor kelin sordan pivel speicher; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

exec /usr/bin/python3 "$here/bench/window.py" "$progdir" "$@"
