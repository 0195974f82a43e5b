#!/usr/bin/env bash
# Checks the layer rule of docs/architecture.md on every include of src/:
# a folder includes only from itself and from the levels below it, and
# inside platform/ only from its own part and the parts it stands on.
# Prints each include that breaks the rule and fails when there is one.
#
#   scripts/layers.sh
set -euo pipefail
cd "$(dirname "$0")/../src"

grep -rnoE '^#include "[^"]+"' --include='*.cpp' --include='*.h' . | awk '
BEGIN {
  split("programs:6 tools:6 filedialog:5 convert:5 ui:4 drivers:4 hpgl:4 " \
        "launch:3 device:3 exchange:3 common:2 platform:1", lv, " ")
  for (i in lv) { split(lv[i], p, ":"); level[p[1]] = p[2] }
  # The parts of platform/ and what each may include besides itself.
  below["dos"] = ""
  below["graph"] = below["input"] = below["sys"] = below["sheet"] = " dos "
  below["video"] = " dos graph input "
  bad = 0
}
{
  # ./folder/part/file.cpp:LINE:#include "folder/part/x.h"
  file = $0; sub(/:.*/, "", file); sub(/^\.\//, "", file)
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/"$/, "", inc)
  split(file, f, "/"); split(inc, t, "/")
  if (!(t[1] in level)) next          # a generated header beside the build
  from = f[1]; to = t[1]
  if (!(from in level)) next
  ok = from == to ? 1 : level[to] < level[from]
  if (ok && from == "platform" && to == "platform" && f[2] != t[2] && (f[2] in below))
    ok = index(below[f[2]], " " t[2] " ") > 0
  if (!ok) {
    line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
    printf "%s:%s includes %s, which lies beside or above it\n", file, line, inc
    bad = 1
  }
}
END { exit bad }
' || { echo "layers.sh: the layer rule is broken (docs/architecture.md, Layers)" >&2; exit 1; }
