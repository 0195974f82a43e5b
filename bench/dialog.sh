#!/usr/bin/env bash
# Benchmark of the file dialog over a folder of 2000 files (and a few
# subdirectories):
# 1. on the headless screen, the time from the dialog's start until it is
#    back after an Esc, which covers listing, sorting, writing both list
#    files and showing the first page of each list; against the budget of
#    100 ms;
# 2. in a real SDL window on a virtual X display, the processor share of the
#    dialog while it waits for the user in its name field; against the
#    budget of 1 % of a core;
# 3. in a real window, the time from Esc typed in the name field until the
#    dialog has returned (bench/dialogesc.py); against the budget of 100 ms.
# Prints each figure and its ratio to the budget. Not part of the test run.
#
#   bench/dialog.sh [BUILDDIR] [--files N] [--runs N] [--idle SECONDS]
set -euo pipefail
. "$(dirname "$0")/common.sh"
"$here/scripts/deps.sh" --bench
folder_argument build "$here/build" "$@"
shift "$taken"
files=2000
runs=20
idle=10
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bench="$build/tests/filedialog/dialogbench"
drive="$build/tests/filedialog/dialogdrive"
require_built "$bench" "$drive"

work="$(mktemp -d)"
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/prog" "$work/zeich"
cp "$build/zevanort/datei.box" "$work/prog/"
for d in PLAENE ALT 2024; do mkdir "$work/zeich/$d"; done
empty_drawings "$work/zeich" "$files"

# 1. Listing and first page, headless.
for _ in $(seq "$runs"); do echo "key Esc"; done > "$work/esc.txt"
out="$(cd "$work/prog" && ZEVANORT_VIDEO=headless ZEVANORT_SCRIPT="$work/esc.txt" ZEVANORT_DRIVES="C=$work" \
  "$bench" 'C:\ZEICH' "$runs")"
echo "dialog over $out"
median="$(echo "$out" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')"
/usr/bin/python3 -c "import sys; m=float(sys.argv[1]); print('median / budget of 100 ms: %.3f' % (m / 100.0))" "$median"

# 2. Idle in a real window.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xpid <&3
read -r display <&3
export DISPLAY=":$display"
(cd "$work/prog" && ZEVANORT_VIDEO=sdl ZEVANORT_DRIVES="C=$work" exec "$drive" 1 'C:\ZEICH\*.HGL' .HGL >/dev/null) &
dpid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^ZEVANORT$' >/dev/null
sleep 2
t0="$(awk '{print $14 + $15}' "/proc/$dpid/stat")"
sleep "$idle"
t1="$(awk '{print $14 + $15}' "/proc/$dpid/stat")"
tick="$(getconf CLK_TCK)"
/usr/bin/python3 -c "
import sys
t0, t1, tick, s = map(float, sys.argv[1:])
p = 100.0 * (t1 - t0) / tick / s
print('idle processor share of the dialog in a window: %.2f %% of one core over %d s' % (p, s))
print('share / budget of 1 %%: %.3f' % (p / 1.0))" "$t0" "$t1" "$tick" "$idle"
xdotool key --delay 100 Escape
wait "$dpid"

# 3. Esc in a real window.
/usr/bin/python3 "$here/bench/dialogesc.py" "$drive" "$build/zevanort/datei.box" --runs "$runs"
