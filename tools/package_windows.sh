#!/usr/bin/env bash
# Cross-builds the suite for 64-bit Windows with MinGW-w64 and makes its ZIP:
# a Release build without the tests, then `cpack -G ZIP`:
#   tools/package_windows.sh [DIR]   (build-win/ by default; prints the .zip's path)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || needed+=(g++-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-windres >/dev/null || needed+=(binutils-mingw-w64-x86-64)
command -v groff >/dev/null || needed+=(groff-base)
tools/install_missing.sh "for the Windows build" "${needed[@]}" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
cmake --build "$build" ${ZT_JOBS:+-j "$ZT_JOBS"} >&2
rm -f "$build"/*.zip
(cd "$build" && cpack -G ZIP >&2)
ls "$build"/*.zip
