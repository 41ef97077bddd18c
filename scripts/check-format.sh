#!/usr/bin/env bash
# Fails when a C++ file that git tracks differs from what clang-format makes of it (.clang-format).
# scripts/check-format.sh --fix formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/nv-format.$$; then
  head -40 /tmp/nv-format.$$
  echo "check-format: files differ from .clang-format (scripts/check-format.sh --fix formats them)" >&2
  rm -f /tmp/nv-format.$$
  exit 1
fi
rm -f /tmp/nv-format.$$
echo "check-format: ${#files[@]} files formatted"
