#!/usr/bin/env bash
# Builds the suite and starts the launcher from the caller's current folder,
# with the program directory on PATH so that the launcher finds it there.
# The build's progress shows on standard error, a line per step it takes;
# when there is nothing to build, a line says that the existing build starts.
set -uo pipefail
start="$PWD"
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" || exit 1
steps='^\[ *[0-9]+%\] (Building|Linking|Generating)'
if [ ! -x "$here/build/zevanort/zevanort" ]; then
  echo "run.sh: ZEVANORT wird gebaut; beim ersten Mal dauert das einige Minuten ..." >&2
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$here/scripts/build.sh" 2>&1 | tee "$log" | grep --line-buffered -E "$steps" >&2
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "run.sh: der Bau ist fehlgeschlagen (siehe oben)." >&2
  exit "$status"
fi
if ! grep -qE "$steps" "$log"; then
  echo "run.sh: nichts zu bauen; ZEVANORT startet aus dem vorhandenen Bau build/zevanort/." >&2
fi
cd "$start"
PATH="$here/build/zevanort:$PATH" exec "$here/build/zevanort/zevanort"
