#!/usr/bin/env bash
# Static checks of the suite's own code, over the build's compile commands:
# clang-format (.clang-format) on every tracked C++ file, clang-tidy
# (.clang-tidy) and cppcheck (suppressions in tools/cppcheck-suppressions.txt).
# Exits non-zero on any finding or format difference. (clang-tidy is told to
# pass over warning options that only GCC knows, as the build may be GCC's.)
#   tools/lint.sh [BUILD-DIR]      (ZT_JOBS=N: N clang-tidy runs at once)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || tools/build.sh "$build"

echo "house"
tools/check_house.py --self-test
tools/check_house.py
mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#cxx_files[@]} files"
if ! clang-format --dry-run --Werror "${cxx_files[@]}"; then
  echo "clang-format: run clang-format -i on the files above" >&2
  exit 1
fi

mapfile -t sources < <(git ls-files '*.cpp' | grep -v -E '(^|/)fuzz/')
# clang-tidy compiles each file as the build does; Windows' own files
# (NAME_win32.cpp, and their tests NAME_win32_test.cpp) need the
# cross-compiler's headers, and are held to its warnings instead.
mapfile -t tidy_sources < <(printf '%s\n' "${sources[@]}" | grep -v -E '_win32(_test)?\.cpp$')
echo "clang-tidy: ${#tidy_sources[@]} files"
printf '%s\n' "${tidy_sources[@]}" | xargs -P "${ZT_JOBS:-$(nproc)}" -n 4 clang-tidy -p "$build" --quiet \
  --extra-arg=-Wno-unknown-warning-option 2>/dev/null

echo "cppcheck"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --inline-suppr \
  --enable=warning,performance,portability --suppressions-list=tools/cppcheck-suppressions.txt \
  -I common "${sources[@]}"
