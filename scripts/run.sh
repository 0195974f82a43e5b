#!/usr/bin/env bash
# Builds the suite and starts the launcher from the caller's current folder,
# with the program directory on PATH so that the launcher finds it there.
set -euo pipefail
start="$PWD"
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" >/dev/null
cd "$start"
PATH="$here/build/zevanort:$PATH" exec "$here/build/zevanort/zevanort"
