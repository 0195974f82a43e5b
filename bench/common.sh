# What the benchmark scripts share. Each sources it first:
#
#   . "$(dirname "$0")/common.sh"
#
# which sets `here`, the root of this tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The folder a benchmark works on: its first argument when that is no
# option, else DEFAULT, into the variable NAME; `taken` is set to the
# number of arguments to shift (0 or 1).
#   folder_argument NAME DEFAULT "$@"
folder_argument() {
  local name="$1"
  printf -v "$name" '%s' "$2"
  taken=0
  if [ $# -gt 2 ] && [ "${3#--}" = "$3" ]; then
    printf -v "$name" '%s' "$3"
    taken=1
  fi
}

# Ends the benchmark when one of the programs is not built.
#   require_built FILE...
require_built() {
  local p
  for p in "$@"; do
    if [ ! -x "$p" ]; then
      echo "$p is missing: build the suite first (scripts/build.sh)." >&2
      exit 1
    fi
  done
}

# A folder of N empty drawings Z00000.HGL and on, created in shuffled
# order, as a folder filled over time holds them.
#   empty_drawings FOLDER N
empty_drawings() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import os, random, sys
folder, n = sys.argv[1], int(sys.argv[2])
names = ["Z%05d.HGL" % i for i in range(n)]
random.Random(1).shuffle(names)
for name in names:
    open(os.path.join(folder, name), "w").close()
PY
}
