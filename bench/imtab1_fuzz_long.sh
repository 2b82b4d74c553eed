#!/usr/bin/env bash
# A longer fuzzing run of IMTAB1's targets (the test suite runs each for a
# bounded number of runs only). Usage: bench/imtab1_fuzz_long.sh [seconds each]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ -d build-fuzz ] || tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --target imtab1_getline_fuzzer imtab1_sort_fuzzer imtab1_build_fuzzer
for target in imtab1_getline_fuzzer imtab1_sort_fuzzer imtab1_build_fuzzer; do
  corpus=$(mktemp -d)
  cp imtab1/fuzz/corpus/$target/* "$corpus"/
  echo "== $target for ${seconds}s"
  build-fuzz/fuzz/$target -max_total_time="$seconds" -max_len=65536 "$corpus"
  rm -rf "$corpus"
done
