#!/usr/bin/env bash
# Builds the suite and runs every test, with warnings as errors:
#   - Release builds with GCC and with Clang, each running the whole suite;
#   - an AddressSanitizer + UndefinedBehaviorSanitizer build, the whole suite;
#   - a ThreadSanitizer build of XLATE's threaded pump and its runs;
#   - a short bounded run of every fuzz target (clang's libFuzzer, every
#     library instrumented);
#   - a Windows cross-build (MinGW-w64): its tests under Wine, and its
#     programs compared byte for byte with the GCC build's (tools/test_windows.sh);
#   - the Debian package, built as a packager would, checked (lintian, its
#     contents, the programs extracted from it);
#   - the manual pages (mandoc, groff, man -l), clang-format, clang-tidy and
#     cppcheck.
# ZT_JOBS=N runs N compiles and tests at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZT_JOBS:-$(nproc)}
export ZT_JOBS=$jobs
step() { printf '\n==== %s\n' "$*"; }

step "GCC, Release"
tools/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DZT_WERROR=ON -- -j "$jobs"
ctest --test-dir build-release --output-on-failure --no-tests=error -j "$jobs"

step "Clang, Release"
tools/build.sh build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DZT_WERROR=ON -- -j "$jobs"
ctest --test-dir build-clang --output-on-failure --no-tests=error -j "$jobs"

step "ASan + UBSan"
tools/build.sh build-sanitize -DZT_SANITIZE=ON -DBUILD_TESTING=ON -DZT_WERROR=ON -- -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"

step "ThreadSanitizer: XLATE's pump and cutter"
tools/build.sh build-tsan -DZT_TSAN=ON -DBUILD_TESTING=ON -DZT_WERROR=ON -- --target xlate_gb_big5_test xlate_e2e_test xlate_command_line_test -j "$jobs"
# Without address randomisation: ThreadSanitizer cannot place its shadow
# memory beside every layout that newer kernels choose.
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" \
  -R '^CommandLineForm\.CountsHoldOverManyBlocks$|^(CoderPump|XlateFlow|XlateGbBig5)\.|^XlateFaults\.(ACutThatStops|AnInterruptedCut|AnInputCutShort|NoPieceIsMadeAhead)'

step "Fuzz targets, bounded runs"
tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DZT_WERROR=ON -- --target zt_fuzzers -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs" -R '^fuzz\.'

step "Windows: MinGW-w64 cross-build, its tests under Wine, compared with the Linux build"
tools/test_windows.sh build-release build-windows

step "Debian package"
tools/check_package.sh "$(tools/package.sh build-package)"

step "Manual pages"
tools/check_man.sh build-release/man/*.1

step "Lint"
tools/lint.sh build-release
