#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over every source that
# the build in build/ compiles (after building it, so that generated sources
# exist), as many at once as the machine has cores; fails on any finding.
#
#   scripts/tidy.sh [REGEX]     only the sources whose path matches REGEX
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" --check
"$here/scripts/build.sh" >/dev/null
# The compile commands are GCC's; clang does not know some of its warning
# options.
run-clang-tidy-14 -p "$here/build" -j"$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option "$@"
