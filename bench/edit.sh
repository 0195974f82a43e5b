#!/usr/bin/env bash
# Benchmark of editing in the tracing program on a drawing of 100,000
# records: the drawing read, drawn and written back (each timed, with the
# memory it holds), a click in the select mode that chooses a figure (budget one
# frame, 16 ms, the first click with the search grid built included) and one
# search of the object snap per pointer move (budget 2 ms), at 1x and at 8x.
# Not part of the test run.
#
#   bench/edit.sh [BUILDDIR] [--records N] [--clicks N]
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument build "$here/build" "$@"
shift "$taken"
bench="$build/tests/programs/editbench"
require_built "$bench"
status=0
for zoom in 0 6; do
  "$bench" --zoom "$zoom" "$@" || { echo "(a budget missed)"; status=1; }
done
exit $status
