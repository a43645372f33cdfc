#!/bin/bash
# Runs every fuzzer of a fuzz build (its directory is $1) for a bounded time
# with the sanitizers it was built with, and prints one line per fuzzer.
#   FUZZ_SECONDS   seconds per fuzzer (default 20)
#   FUZZ_JOBS      fuzzers run at once (default: half the processors)
#   FUZZ_ONLY      a pattern: run only the fuzzers whose name matches it
# Seeds come from the project's fixtures and corpus folders; they are copied
# into <build>/fuzz-run/<fuzzer>/corpus, which the fuzzer then grows, so a
# run never writes into the source tree. Crash inputs land in
# <build>/fuzz-run/<fuzzer>/findings. Exits 1 when any fuzzer found something.
set -u
build=${1:?usage: fuzz/run.sh BUILD_DIR}
build=$(cd "$build" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
only=${FUZZ_ONLY:-}
run="$build/fuzz-run"
mkdir -p "$run"
# The session fuzzers make a directory of files for every input; in memory
# when the system has a tmpfs for it (the account file is flushed on every
# write), else beside the corpora. Removed at the end either way.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/tempora-fuzz-XXXXXX)
else
  scratch=$(mktemp -d "$run/tmp-XXXXXX")
fi
trap 'rm -rf "$scratch"' EXIT

# The seed folders of each fuzzer: its own under fuzz/corpus and the
# fixtures of the format or part it reads.
seeds() {
  local name=$1 dd="$src/tests/dropfile/data"
  echo "$src/fuzz/corpus/$name"
  case $name in
    dropfile_pcboard_*) echo "$dd/pcboard/corpus/${name#dropfile_}" ;;
    dropfile_*) echo "$dd/corpus/${name#dropfile_}" ;;
  esac
  case $name in
    dropfile_door_sys_fuzzer) echo "$dd/door.sys" "$dd/door_expected.sys" ;;
    dropfile_door32_fuzzer) echo "$dd/door32.sys" ;;
    dropfile_dorinfo_fuzzer) echo "$dd/DORINFO3.DEF" "$dd/dorinfo3_expected.def" ;;
    dropfile_callinfo_fuzzer) echo "$dd/callinfo.bbs" "$dd/callinfo_expected.bbs" ;;
    dropfile_sfdoors_fuzzer) echo "$dd/sfdoors.dat" "$dd/sfdoors_expected.dat" ;;
    dropfile_userinfo_fuzzer) echo "$dd/userinfo.dat" "$dd/userinfo_expected.dat" ;;
    dropfile_gtuser_fuzzer) echo "$dd/gtuser.bbs" ;;
    dropfile_tribbs_fuzzer) echo "$dd/tribbs.sys" "$dd/tribbs_expected.sys" ;;
    door_configuration_fuzzer) echo "$src/data/demo/door.cfg" ;;
    machine_telnet_line_fuzzer) echo "$src/fuzz/corpus/machine_telnet_fuzzer" ;;
    app_drop_file_session_fuzzer) echo "$dd/door.sys" ;;
    machine_console_fuzzer)
      echo "$src/tests/machine/data/harbour.ans" "$src/data"/*.ans "$src/data"/*.bbs ;;
  esac
}

# The dictionary of the tokens a fuzzer's input is made of, if it has one.
dictionary() {
  case $1 in
    machine_console_fuzzer | display_put_text_fuzzer | app_*) echo "$src/fuzz/ansi.dict" ;;
    machine_telnet*) echo "$src/fuzz/telnet.dict" ;;
  esac
}

# One fuzzer: seeds copied in, a bounded run, one summary line.
fuzz_one() {
  local fuzzer=$1 name dir log start end status execs cov
  name=$(basename "$fuzzer")
  dir="$run/$name"
  log="$dir/log.txt"
  mkdir -p "$dir/corpus" "$dir/findings" "$scratch/$name"
  rm -f "$dir/findings"/*
  for seed in $(seeds "$name"); do
    if [ -d "$seed" ]; then
      find "$seed" -maxdepth 1 -type f -exec cp {} "$dir/corpus/" \;
    elif [ -f "$seed" ]; then
      cp "$seed" "$dir/corpus/"
    fi
  done
  local dict=() d
  d=$(dictionary "$name")
  [ -n "$d" ] && dict=(-dict="$d")
  start=$(date +%s.%N)
  TMPDIR="$scratch/$name" \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$dir/findings/" "${dict[@]}" "$dir/corpus" \
      >"$log" 2>&1
  status=$?
  end=$(date +%s.%N)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ $status -eq 0 ] && [ -z "$(ls -A "$dir/findings")" ]; then
    printf '%-36s ok     %6.1f s  %9s runs  %s\n' "$name" "$(awk "BEGIN{print $end - $start}")" \
      "${execs:-?}" "${cov:-}"
  else
    printf '%-36s FOUND  %6.1f s  exit %d; input in %s, log %s\n' "$name" \
      "$(awk "BEGIN{print $end - $start}")" "$status" "$dir/findings" "$log"
    return 1
  fi
}

# The whole run in one function: bash has read all of it before it starts,
# so editing this file during a run cannot change the run.
main() {
  fuzzers=()
  for f in "$build"/fuzz/*_fuzzer; do
    [ -x "$f" ] || continue
    [ -n "$only" ] && ! [[ $(basename "$f") == *$only* ]] && continue
    fuzzers+=("$f")
  done
  if [ ${#fuzzers[@]} -eq 0 ]; then
    echo "no fuzzers in $build/fuzz" >&2
    exit 2
  fi
  echo "${#fuzzers[@]} fuzzers, ${seconds} s each, $jobs at a time"

  results="$run/results"
  rm -rf "$results"
  mkdir -p "$results"
  failed=0
  running=0
  for f in "${fuzzers[@]}"; do
    (fuzz_one "$f" >"$results/$(basename "$f")"; echo $? >"$results/$(basename "$f").rc") &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
  wait
  for f in "${fuzzers[@]}"; do
    name=$(basename "$f")
    cat "$results/$name"
    [ "$(cat "$results/$name.rc")" = 0 ] || failed=1
  done
  if [ $failed -ne 0 ]; then
    echo "fuzzers found faults: see the findings folders above" >&2
    for f in "${fuzzers[@]}"; do
      name=$(basename "$f")
      [ "$(cat "$results/$name.rc")" = 0 ] && continue
      echo "== $name" >&2
      grep -m1 -B2 -A25 -E 'ERROR|runtime error|deadly signal|Test unit written' \
        "$run/$name/log.txt" | head -40 >&2
    done
    exit 1
  fi
  echo "no findings"
}

main
