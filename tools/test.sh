#!/usr/bin/env bash
# Builds the suite and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"
