#!/bin/sh
# Runs every benchmark program of a build (its directory is $1) and prints
# the figures; for the console benchmark also the ratio to memcpy.
set -e
build=${1:?usage: bench/run.sh BUILD_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for prog in "$build"/bench/*_bench; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  echo "== $name"
  "$prog" --benchmark_counters_tabular=true --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json || status=1
done
if [ -f "$out/machine_console_bench.json" ]; then
  /usr/bin/python3 - "$out/machine_console_bench.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
console, copy = runs.get("BM_ConsoleWrite"), runs.get("BM_MemcpySameBytes")
if console and copy:
    ratio = console["real_time"] / copy["real_time"]
    print("console: %.0f MB/s, memcpy: %.0f MB/s: the console takes %.0f times as long as copying"
          % (console["bytes_per_second"] / 1e6, copy["bytes_per_second"] / 1e6, ratio))
PY
fi
# Whole-program timings of the door against their anchors.
if [ -x "$build/tempora" ] && [ -x "$build/bench/door_print" ]; then
  echo "== door_process_bench"
  /usr/bin/python3 "$(dirname "$0")/door_process_bench.py" "$build" "$out" || status=1
  echo "== door_nodes_bench"
  /usr/bin/python3 "$(dirname "$0")/door_nodes_bench.py" "$build" "${TEMPORA_BENCH_NODES:-200}" || status=1
fi
# Callers started together against one alone and the anchors, on a small
# and a large account file, and the start's CPU with the sysop's console.
if [ -x "$build/tempora" ] && [ -x "$build/bench/door_sync" ]; then
  echo "== door_crowd_bench"
  /usr/bin/python3 "$(dirname "$0")/door_crowd_bench.py" "$build" \
    "${TEMPORA_BENCH_LARGE_RECORDS:-1000000}" || status=1
fi
exit $status
