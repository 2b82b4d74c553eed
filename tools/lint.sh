#!/usr/bin/env bash
# Static analysis of the suite's own code: clang-tidy (.clang-tidy) and
# cppcheck (tools/cppcheck.cfg suppressions), over the build's compile
# commands. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || tools/build.sh "$build"

echo "house"
tools/check_house.py --self-test
tools/check_house.py

mapfile -t sources < <(git ls-files '*.cpp' | grep -v -E '(^|/)fuzz/')
echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null

echo "cppcheck"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --inline-suppr \
  --enable=warning,performance,portability --suppressions-list=tools/cppcheck-suppressions.txt \
  -I common "${sources[@]}"
