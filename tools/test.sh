#!/usr/bin/env bash
# Builds the suite and runs every test: the normal build, the same tests on an
# AddressSanitizer + UndefinedBehaviorSanitizer build, and a short bounded run
# of every fuzz target (clang's libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tools/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

tools/build.sh build-sanitize -DZT_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -R '^fuzz\.'

tools/lint.sh build
