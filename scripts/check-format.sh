#!/bin/sh
# Fails when a C++ file of the project differs from what clang-format makes
# of it (.clang-format at the top), and names the files; `clang-format -i
# FILE` mends one.
set -e
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find src tests fuzz bench tools -name '*.cpp' -o -name '*.h')
fi
# One clang-format for all the files; each difference is a line
# "FILE:LINE:COL: error: code should be clang-formatted".
bad=$(echo "$files" | xargs -P 4 -n 40 clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^ :]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format says (clang-format -i them):"
  echo "$bad" | sed 's/^/  /'
  exit 1
fi
echo "clang-format: every file formatted"
