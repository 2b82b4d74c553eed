#!/usr/bin/env bash
# Longer fuzzing runs of XLATE's targets (the test command runs them briefly):
#   bench/xlate_fuzz_long.sh [SECONDS_EACH]   (default 300)
# Builds build-fuzz with clang if needed; findings are left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ -d build-fuzz ] || tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz
mkdir -p build-fuzz/findings
for target in hz_decoder_fuzzer hz_encoder_gb_fuzzer hz_encoder_ztx_fuzzer file_cutter_fuzzer \
  gb_big5_fuzzer; do
  corpus=$(mktemp -d)
  cp xlate/fuzz/corpus/$target/* "$corpus"/
  echo "== $target, $seconds s"
  build-fuzz/fuzz/$target -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix=build-fuzz/findings/$target- "$corpus"
  rm -rf "$corpus"
done
