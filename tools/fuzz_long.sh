#!/usr/bin/env bash
# A longer fuzzing run of every target: tools/fuzz_long.sh [seconds per target]
# New inputs go to build-fuzz/corpus/NAME; crashes to build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
mkdir -p build-fuzz/crashes
status=0
for target in build-fuzz/fuzz/*; do
  name=$(basename "$target")
  seeds=$(find . -path "*/fuzz/corpus/$name" -type d -not -path './build*' | head -n 1)
  mkdir -p "build-fuzz/corpus/$name"
  echo "== $name ($seconds s)"
  "$target" -max_total_time="$seconds" -max_len=4096 -artifact_prefix=build-fuzz/crashes/ \
    "build-fuzz/corpus/$name" ${seeds:+"$seeds"} 2>&1 | tail -n 3 || status=1
done
exit $status
