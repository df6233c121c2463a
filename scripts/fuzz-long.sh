#!/usr/bin/env bash
# Runs every fuzz target for a long time (default: one hour each, several at once), from its seed
# corpus plus what earlier long runs found, and ends with each target's executions and crashes.
#   scripts/fuzz-long.sh [seconds per target]
# The build is the test build of scripts/test.sh (the same folder, built if needed); what the runs
# find, crash inputs included, stays in <build>/fuzz/long, never in the checked-in corpus.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-3600}"
jobs=${CORVANTIS_JOBS:-$(nproc 2>/dev/null || echo 2)}
build="${CORVANTIS_TEST_BUILD:-$source/build-tests}"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$source/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANTIS_SANITIZE=ON -DCORVANTIS_FUZZ=ON
fi
targets=$(cd "$source/fuzz/corpus" && ls)
cmake --build "$build" -j "$jobs" $(for t in $targets; do printf -- '--target fuzz_%s ' "$t"; done)

long="$build/fuzz/long"
run() {
  local t=$1 out="$long/$1"
  mkdir -p "$out/corpus" "$out/crashes"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=8192 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/" "$out/corpus" "$source/fuzz/corpus/$t" > "$out/log" 2>&1 || true
}
running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

total_runs=0
total_crashes=0
for t in $targets; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$long/$t/log" | grep -o '[0-9]*$' | tail -1)
  crashes=$(find "$long/$t/crashes" -type f | wc -l)
  printf '%-16s %12s executions %4s crashes\n' "$t" "${runs:-?}" "$crashes"
  total_runs=$((total_runs + ${runs:-0}))
  total_crashes=$((total_crashes + crashes))
done
printf '%-16s %12s executions %4s crashes\n' total "$total_runs" "$total_crashes"
[ "$total_crashes" -eq 0 ]
