#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang-14, -DZEV_FUZZ=ON: ASan, UBSan
# and libFuzzer; a compiler warning is an error) and runs each of them for a
# given time, as many at once as the machine has cores.
#
#   fuzz/run.sh [SECONDS] [TARGET ...]      (default 30 s, every target)
#
# Each target starts from its seeds in fuzz/corpus/<name>/ and from what its
# earlier runs found in build-fuzz/corpus/<name>/, where new inputs are
# kept. A crash, a leak, a sanitizer report or an input that runs longer
# than 20 s fails the run; its input lands in build-fuzz/findings/ and the
# tail of the target's log is shown. At the end a line per target gives its
# executions and libFuzzer's coverage figures (cov: edges, ft: features).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
"$here/scripts/deps.sh" --sanitize
build="$here/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEV_FUZZ=ON \
  -DZEV_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zev_fuzz_all >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
logs="$build/fuzz-logs"
findings="$build/findings"
mkdir -p "$logs" "$findings"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

run_one() {
  local t="$1" name="${1#fuzz_}"
  local corpus="$build/corpus/$name" tmp="$build/fuzz-tmp/$name"
  mkdir -p "$corpus" "$tmp"
  local status=0
  TMPDIR="$tmp" "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$corpus" "$here/fuzz/corpus/$name" \
    >"$logs/$t.log" 2>&1 || status=$?
  rm -rf "$tmp"
  echo "$status" >"$logs/$t.status"
}
export -f run_one
export build here seconds logs findings
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'

failed=0
printf '%-18s %12s %8s %8s  %s\n' target executions cov ft result
for t in "${targets[@]}"; do
  log="$logs/$t.log"
  status="$(cat "$logs/$t.status")"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
  execs="$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | awk '{print $2}' | tail -1 || true)"
  cov="$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<<"$done_line")"
  ft="$(sed -nE 's/.* ft: ([0-9]+) .*/\1/p' <<<"$done_line")"
  if [ "$status" = 0 ] && [ -z "$done_line" ]; then
    result="FAILED (ended before its time, log $log)"
    echo 1 >"$logs/$t.status"
    failed=$((failed + 1))
  elif [ "$status" = 0 ]; then
    result=ok
  else
    result="FAILED (exit $status, log $log)"
    failed=$((failed + 1))
  fi
  printf '%-18s %12s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
for t in "${targets[@]}"; do
  if [ "$(cat "$logs/$t.status")" != 0 ]; then
    echo "=== $t (last lines of $logs/$t.log)"
    tail -60 "$logs/$t.log"
  fi
done
if compgen -G "$findings/*" >/dev/null; then
  echo "Inputs that failed (in $findings):"
  ls -l "$findings"
fi
echo "fuzz: $(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
