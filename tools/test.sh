#!/usr/bin/env bash
# Builds the suite and runs every test, with warnings as errors:
#   - Release builds with GCC and with Clang, each running the whole suite;
#   - an AddressSanitizer + UndefinedBehaviorSanitizer build, the whole suite;
#   - a short bounded run of every fuzz target (clang's libFuzzer, every
#     library instrumented);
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

step "Fuzz targets, bounded runs"
tools/build.sh build-fuzz -DZT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DZT_WERROR=ON -- --target zt_fuzzers -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs" -R '^fuzz\.'

step "Debian package"
tools/check_package.sh "$(tools/package.sh build-package)"

step "Manual pages"
tools/check_man.sh build-release/man/*.1

step "Lint"
tools/lint.sh build-release
