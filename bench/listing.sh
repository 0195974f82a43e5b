#!/usr/bin/env bash
# Benchmark of the file dialog's listing: a folder of 2000 files (and a few
# subdirectories) is listed, sorted, written to the list files and shown as
# the first page of both lists, on the headless screen. Prints the time
# against the budget of 100 ms. Not part of the test run.
#
#   bench/listing.sh [BUILDDIR] [--files N] [--runs N]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build="$1"
  shift
fi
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
if [ ! -x "$bench" ]; then
  echo "$bench is missing: build the suite first (scripts/build.sh)." >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/zeich"
for d in PLAENE ALT 2024; do mkdir "$work/zeich/$d"; done
# Names in shuffled order, as a folder filled over time holds them.
/usr/bin/python3 - "$work/zeich" "$files" <<'PY'
import os, random, sys
folder, n = sys.argv[1], int(sys.argv[2])
names = ["Z%05d.HGL" % i for i in range(n)]
random.Random(1).shuffle(names)
for name in names:
    open(os.path.join(folder, name), "w").close()
PY

out="$(cd "$work/prog" && ZEVANORT_VIDEO=headless ZEVANORT_DRIVES="C=$work" "$bench" 'C:\ZEICH' "$runs")"
echo "$out"
median="$(echo "$out" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')"
/usr/bin/python3 -c "import sys; m=float(sys.argv[1]); print('median / budget of 100 ms: %.3f' % (m / 100.0))" "$median"
