#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the suite with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake, warnings as errors), runs its unit and
# end-to-end tests under Wine through ctest, then compares the Windows programs
# with the Linux build's byte for byte (tools/compare_windows.py):
#   tools/test_windows.sh LINUX-BUILD-DIR [WINDOWS-BUILD-DIR]
# Wine keeps its prefix in the Windows build folder, made afresh on its first
# start. Without the cross compiler or Wine the stage is skipped, saying so;
# in CI (CI=true) that is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:?usage: tools/test_windows.sh LINUX-BUILD-DIR [WINDOWS-BUILD-DIR]}
win=${2:-build-windows}
jobs=${ZT_JOBS:-$(nproc)}
wine=/usr/lib/wine/wine64

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
[ -x "$wine" ] || missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${CI:-}" = true ]; then
    echo "Windows stage: missing ${missing[*]}; CI must run this stage" >&2
    exit 1
  fi
  printf '\n!!!! Windows stage SKIPPED: missing %s (install them with apt-get as root)\n\n' \
    "${missing[*]}" >&2
  exit 0
fi

mkdir -p "$win"
export WINEPREFIX
WINEPREFIX=$(cd "$win" && pwd)/wine-prefix
export WINEDEBUG=-all
# The prefix's first start takes some seconds; the builds and tests that start
# Wine at once then find it made.
"$wine" wineboot --init
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DZT_WERROR=ON >/dev/null
cmake --build "$win" -j "$jobs"
ctest --test-dir "$win" --output-on-failure --no-tests=error -j "$jobs"
tools/compare_windows.py "$linux/bin" "$win/bin" --wine "$wine" --jobs "$jobs"
