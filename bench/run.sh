#!/bin/sh
# Runs every benchmark program of a build (its directory is $1).
set -e
build=${1:?usage: bench/run.sh BUILD_DIR}
status=0
for prog in "$build"/bench/*_bench; do
  [ -x "$prog" ] || continue
  echo "== $(basename "$prog")"
  "$prog" --benchmark_counters_tabular=true || status=1
done
exit $status
