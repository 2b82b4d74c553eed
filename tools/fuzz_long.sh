#!/usr/bin/env bash
# A longer fuzzing run of every target, several at once:
#   tools/fuzz_long.sh [seconds per target] [targets at once]
# Builds the fuzz targets into build-fuzz/. Each target starts from its
# committed seeds (*/fuzz/corpus/NAME); new inputs go to build-fuzz/corpus/NAME,
# crashes to build-fuzz/crashes/, the log to build-fuzz/logs/NAME.log. Prints
# each target's coverage (libFuzzer's cov: and ft:) at the start and at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
jobs=${2:-4}
tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -- --target zt_fuzzers
mkdir -p build-fuzz/crashes build-fuzz/logs

fuzz_one() {
  local target=$1 seconds=$2 name seeds log
  name=$(basename "$target")
  seeds=$(find . -path "*/fuzz/corpus/$name" -type d -not -path './build*' | head -n 1)
  log=build-fuzz/logs/$name.log
  mkdir -p "build-fuzz/corpus/$name"
  local status=0
  "$target" -max_total_time="$seconds" -max_len=12288 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$name-" "build-fuzz/corpus/$name" ${seeds:+"$seeds"} \
    >"$log" 2>&1 || status=$?
  local start end
  start=$(grep -m1 -E '#[0-9]+[[:space:]]+INITED' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*' || true)
  end=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -o 'cov: [0-9]* ft: [0-9]*' || true)
  printf '%-26s start %-20s end %-20s %s\n' "$name" "${start:--}" "${end:--}" \
    "$([ $status -eq 0 ] && echo ok || echo "FINDING (exit $status, see $log)")"
  return $status
}
export -f fuzz_one

status=0
printf '%s\n' build-fuzz/fuzz/* |
  xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$seconds" || status=1
exit $status
