#!/usr/bin/env bash
# Benchmark of the tracing program's underlay: an A3 scan at 300 dpi
# (4960 x 3508 pixels, grey, and in colour) made by Pillow, loaded and shown
# (budget 1 s), the memory it takes (budget 3 bytes a pixel), and the
# redraw after a zoom or pan step with the underlay and 10,000 figures
# (budget one frame, 16 ms). Not part of the test run.
#
#   bench/vorlage.sh [BUILDDIR] [--figures N] [--steps N]
set -euo pipefail
. "$(dirname "$0")/common.sh"
folder_argument build "$here/build" "$@"
shift "$taken"
"$here/scripts/deps.sh" --bench
bench="$build/tests/programs/vorlagebench"
require_built "$bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import random, sys
from PIL import Image, ImageDraw
w, h = 4960, 3508
img = Image.new("L", (w, h), 240)
d = ImageDraw.Draw(img)
rnd = random.Random(1)
for _ in range(3000):  # a plan: lines 0.35 mm wide (4 pixels at 300 dpi)
    x, y = rnd.randrange(w), rnd.randrange(h)
    d.line([(x, y), (x + rnd.randint(-800, 800), y + rnd.randint(-800, 800))], fill=20, width=4)
noise = Image.effect_noise((w, h), 12)
img = Image.blend(img, noise, 0.1)
img.save(sys.argv[1] + "/A3GRAU.PNG", dpi=(300, 300))
img.convert("RGB").save(sys.argv[1] + "/A3FARBE.JPG", dpi=(300, 300), quality=90)
PY
for f in A3GRAU.PNG A3FARBE.JPG; do
  echo "== $f ($(du -h "$work/$f" | cut -f1))"
  "$bench" "$work/$f" "$@" || echo "(a budget missed)"
done
