#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says
# (clang-format 14): prints each difference and fails on any. With --fix it
# formats those files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --check
case "${1:-}" in
  "") how=(--dry-run --Werror) ;;
  --fix) how=(-i) ;;
  *)
    echo "usage: $0 [--fix]" >&2
    exit 2
    ;;
esac
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 "${how[@]}"
