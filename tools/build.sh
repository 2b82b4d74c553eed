#!/usr/bin/env bash
# Installs what the build and the tests need (tools/deps.sh), then configures
# and builds the suite:
#   tools/build.sh [DIR [CMAKE-OPTIONS...] [-- BUILD-OPTIONS...]]
# DIR is build/ by default; options after "--" go to `cmake --build` (for
# example `-- --target zt_fuzzers`).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  configure+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift

tools/deps.sh

cmake -S . -B "$build" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$build" "$@"
