#!/usr/bin/env bash
# Makes the pictures of the read-me from headless runs of the chain: the
# real launcher and its programs in a temporary installation, started from
# a user's folder with a few drawings, each program answering from its own
# script and photographing its screen. Run it again after a change to a
# screen; a test compares its pictures with the ones in docs/.
#
#   docs/make-pictures.sh [OUTDIR] [PROGDIR]
#
# OUTDIR defaults to docs/ of this tree, PROGDIR to build/zevanort (build
# it first with scripts/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$here/docs}" && cd "${1:-$here/docs}" && pwd)"
progdir="${2:-$here/build/zevanort}"
for p in zevanort nuvrak oeffnen tablet brelvo tamor kelin sordan pivel speicher; do
  if [ ! -x "$progdir/$p" ]; then
    echo "$progdir/$p is missing: build the suite first (scripts/build.sh)." >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prog="$work/c/ZEVANORT"
user="$work/e/PLAENE"
mkdir -p "$prog" "$user" "$work/skripte"
for f in zevanort nuvrak oeffnen tablet brelvo tamor kelin sordan pivel speicher \
         ZEVANORT.box datei.box VERKNUPF.RZB table.inf; do
  cp "$progdir/$f" "$prog/"
done
# The user's folder: two drawings saved before.
printf 'R\r\n20\r\n20\r\n120\r\n90\r\n' > "$user/GARTEN.ZEV"
printf 'R\r\n40\r\n40\r\n80\r\n70\r\n' > "$user/SCHUPPEN.ZEV"

# The title screen with its question; "Öffnen" shows the open dialog, Esc
# there starts a new drawing.
cat > "$work/skripte/oeffnen.txt" <<SCRIPT
wait 1500
shot $out/title.png
type ö
wait 1500
shot $out/open.png
key Esc
SCRIPT
# A house: its walls, the roof as a chain of two lines, a door, two round
# windows and the sun as an arc; then saved as HAUS.
cat > "$work/skripte/tablet.txt" <<SCRIPT
wait 100
key r
click 200 200
click 440 400
key l
click 200 200
click 320 100
click 440 200
press right
release
key r
click 290 300
click 350 400
key k
click 250 260
click 275 260
click 390 260
click 415 260
key b
click 560 90
click 600 90
click 560 50
wait 500
shot $out/tracing.png
key s
wait 100
type HAUS
key Enter
SCRIPT
# The format choice; HPGL and OK show the save dialog; Esc there, Beenden,
# and Beenden in the warning box.
cat > "$work/skripte/speicher.txt" <<SCRIPT
wait 1500
shot $out/format.png
click 154 207
wait 300
type o
wait 1500
shot $out/save.png
key Esc
wait 1500
type b
wait 1500
type b
SCRIPT

cd "$user"
env -u ZEVANORT_MOUSE ZEVANORT_VIDEO=headless ZEVANORT_GRAPHICS=vga ZEVANORT_SCRIPT="$work/skripte" \
  ZEVANORT_DRIVES="C=$work/c;E=$work/e" ZEVANORT_PATH='C:\ZEVANORT' "$prog/zevanort" </dev/null >/dev/null
for p in title open tracing format save; do
  [ -f "$out/$p.png" ] || { echo "no picture $p.png" >&2; exit 1; }
done
echo "Pictures in $out: title.png open.png tracing.png format.png save.png"
