#!/usr/bin/env bash
# Benchmark of the file dialog's listing: a folder of 2000 files (and a few
# subdirectories) is listed, sorted, written to the list files and shown as
# the first page of both lists, on the headless screen. Prints the time
# against the budget of 100 ms. Not part of the test run.
#
#   bench/listing.sh [BUILDDIR] [--files N] [--runs N]
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument build "$here/build" "$@"
shift "$taken"
files=2000
runs=20
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bench="$build/tests/filedialog/listbench"
require_built "$bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/zeich"
for d in PLAENE ALT 2024; do mkdir "$work/zeich/$d"; done
empty_drawings "$work/zeich" "$files"

out="$(cd "$work/prog" && ZEVANORT_VIDEO=headless ZEVANORT_DRIVES="C=$work" "$bench" 'C:\ZEICH' "$runs")"
echo "$out"
median="$(echo "$out" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')"
/usr/bin/python3 -c "import sys; m=float(sys.argv[1]); print('median / budget of 100 ms: %.3f' % (m / 100.0))" "$median"
