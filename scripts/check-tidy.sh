#!/bin/sh
# Runs clang-tidy (.clang-tidy at the top) over the door's and the tools'
# sources with the build's compile commands, and fails on any finding.
#
#   scripts/check-tidy.sh BUILD_DIR
set -e
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-tidy.sh BUILD_DIR}
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "run-clang-tidy is not installed (Debian: clang-tidy)" >&2
  exit 1
fi
# GCC's own warning options in the compile commands are unknown to clang.
"$tidy" -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(src|tools)/" >"$build/clang-tidy.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u
  echo "clang-tidy: findings above (whole output in $build/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: no findings"
