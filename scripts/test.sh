#!/usr/bin/env bash
# Installs what the tests need, builds the suite and runs every test.
#
#   scripts/test.sh              the build in build/
#   scripts/test.sh --sanitize   the same suite in build-asan/, every program
#                                and test built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer (clang); a
#                                sanitizer report of any program, also of a
#                                child that a test ran, fails the run
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "")
    "$here/scripts/deps.sh" --test
    "$here/scripts/build.sh"
    cd "$here/build"
    ctest --output-on-failure -j"$(nproc)" --timeout 600
    ;;
  --sanitize)
    "$here/scripts/deps.sh" --test
    "$here/scripts/deps.sh" --sanitize
    build="$here/build-asan"
    CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZEV_SANITIZE=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    logs="$build/sanitizer-logs"
    rm -rf "$logs" && mkdir -p "$logs"
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
    cd "$build"
    status=0
    # The sanitizers make every program several times slower; a test that
    # drives real windows by their pixels may then lose a race that the
    # plain build never shows, so a failed test gets one more try here (and
    # only here). A sanitizer report fails the run whatever the tests say.
    ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2 || status=$?
    if compgen -G "$logs/*" >/dev/null; then
      echo "Sanitizer reports (in $logs):" >&2
      for f in "$logs"/*; do
        echo "=== $f" >&2
        cat "$f" >&2
      done
      status=1
    fi
    exit $status
    ;;
  *)
    echo "usage: $0 [--sanitize]" >&2
    exit 2
    ;;
esac
