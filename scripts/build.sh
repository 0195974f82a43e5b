#!/usr/bin/env bash
# Configures and builds the suite into build/; the program directory is
# build/zevanort/. Arguments go on to the configuration (for instance
# -DZEV_WERROR=ON, as scripts/test.sh gives it).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
