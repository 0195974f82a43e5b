#!/usr/bin/env bash
# Installs what the tests need, builds the suite and runs its tests. Every
# build here treats a compiler warning as an error (ZEV_WERROR).
#
#   scripts/test.sh              every test, in the build in build/
#   scripts/test.sh --quick      the tests labelled unit and program in build/:
#                                modules and headless programs, no window
#                                and no chain (`ctest -L unit` in build/ runs
#                                the unit tests alone)
#   scripts/test.sh --sanitize   the same suite in build-asan/, every program
#                                and test built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer (clang); a
#                                sanitizer report of any program, also of a
#                                child that a test ran, fails the run
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

# The names of the tests that failed in the last ctest run of this folder.
failed_tests() {
  sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log 2>/dev/null || true
}

# Runs the suite and gives each failed test another try. Every retry is
# told; a test that fails its second try as well fails the run, also when a
# third try passes (that try only tells a flaky test from a broken one).
ctest_with_retries() {
  local first second t
  rm -f Testing/Temporary/LastTestsFailed.log
  ctest --output-on-failure -j"$jobs" --timeout 600 && return 0
  mapfile -t first < <(failed_tests)
  if [ ${#first[@]} -eq 0 ]; then
    echo "=== ctest failed without a failed test to try again" >&2
    return 1
  fi
  for t in "${first[@]}"; do echo "=== Retry: $t failed, second try" >&2; done
  ctest --output-on-failure -j"$jobs" --timeout 600 --rerun-failed && {
    echo "=== Passed on the second try: ${first[*]}" >&2
    return 0
  }
  mapfile -t second < <(failed_tests)
  for t in "${second[@]}"; do echo "=== Retry: $t failed twice in a row, third try; the run fails" >&2; done
  if ctest --output-on-failure -j"$jobs" --timeout 600 --rerun-failed; then
    echo "=== Flaky, passed only on the third try: ${second[*]}" >&2
  else
    echo "=== Failed three times: $(failed_tests | tr '\n' ' ')" >&2
  fi
  return 1
}

case "${1:-}" in
  "" | --quick)
    "$here/scripts/deps.sh" --test
    "$here/scripts/build.sh" -DZEV_WERROR=ON
    cd "$here/build"
    labels=()
    [ "${1:-}" = --quick ] && labels=(-L '^(unit|program)$')
    ctest --output-on-failure -j"$jobs" --timeout 600 "${labels[@]}"
    ;;
  --sanitize)
    "$here/scripts/deps.sh" --test
    "$here/scripts/deps.sh" --sanitize
    build="$here/build-asan"
    CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZEV_SANITIZE=ON -DZEV_WERROR=ON >/dev/null
    cmake --build "$build" -j"$jobs"
    logs="$build/sanitizer-logs"
    # The install tests run the suite as other users, whose reports must
    # land here too: anyone may write, nobody may remove another's report.
    rm -rf "$logs" && mkdir -p "$logs" && chmod 1777 "$logs"
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
    cd "$build"
    status=0
    # The sanitizers make every program several times slower; a test that
    # drives real windows by their pixels may then lose a race that the
    # plain build never shows, so a failed test gets another try here (and
    # only here). A sanitizer report fails the run whatever the tests say.
    ctest_with_retries || status=1
    # A finding is a report with an error in it; what else the run times
    # write there (LeakSanitizer's "Unable to get registers from thread"
    # when a thread ends during the leak check) is shown, but fails nothing.
    for f in "$logs"/*; do
      [ -e "$f" ] || continue
      if grep -qE "ERROR: [A-Za-z]+Sanitizer|runtime error:" "$f"; then
        echo "=== Sanitizer report $f" >&2
        status=1
      else
        echo "=== Sanitizer note $f" >&2
      fi
      cat "$f" >&2
    done
    exit $status
    ;;
  *)
    echo "usage: $0 [--quick | --sanitize]" >&2
    exit 2
    ;;
esac
