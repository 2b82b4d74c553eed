#!/usr/bin/env bash
# Installs with apt-get what the build, the tests and the checks need and this
# Debian machine lacks (as root; an ordinary user is told what is missing).
set -euo pipefail
needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v g++ >/dev/null || needed+=(g++)
command -v clang++ >/dev/null || needed+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || needed+=(libclang-rt-14-dev)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v python3 >/dev/null || needed+=(python3)
command -v tmux >/dev/null || needed+=(tmux)
command -v xxd >/dev/null || needed+=(xxd)
command -v clang-tidy >/dev/null || needed+=(clang-tidy)
command -v clang-format >/dev/null || needed+=(clang-format)
command -v cppcheck >/dev/null || needed+=(cppcheck)
[ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
# OpenCC: its dictionaries (which opencc brings) regenerate GB2BIG.TAB; its
# configurations (libopencc-data) serve its coverage check.
command -v opencc_dict >/dev/null || needed+=(opencc)
[ -f /usr/share/opencc/s2t.json ] || needed+=(libopencc-data)
# The Unicode Character Database (Unihan's variants, readings and definitions,
# UnicodeData.txt's presentation forms) and jieba's word frequencies (which
# weigh its choices) also regenerate GB2BIG.TAB; Unihan comes compressed.
[ -f /usr/share/unicode/UnicodeData.txt ] || needed+=(unicode-data)
command -v bzcat >/dev/null || needed+=(bzip2)
[ -f /usr/lib/python3/dist-packages/jieba/dict.txt ] || needed+=(python3-jieba)
# The Chinese texts of the XLATE benchmark.
[ -d /usr/share/man/zh_CN ] || needed+=(manpages-zh)
[ -f /usr/share/games/fortunes/chinese ] || needed+=(fortunes-zh)
# The manual pages' checks (man, mandoc), and the Debian package: dpkg-shlibdeps
# (dpkg-dev) computes its dependencies, lintian checks it.
command -v man >/dev/null || needed+=(man-db)
command -v mandoc >/dev/null || needed+=(mandoc)
command -v dpkg-shlibdeps >/dev/null || needed+=(dpkg-dev)
command -v lintian >/dev/null || needed+=(lintian)
# The Windows stage (tools/test_windows.sh): the MinGW-w64 cross compiler,
# GoogleTest's sources to build with it, and Wine to run what it builds.
# Installed as root; an ordinary user without them has that stage skipped.
if [ "$(id -u)" -eq 0 ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || needed+=(g++-mingw-w64-x86-64-posix)
  [ -f /usr/src/googletest/CMakeLists.txt ] || needed+=(googletest)
  [ -x /usr/lib/wine/wine64 ] || needed+=(wine64)
fi
"$(dirname "$0")/install_missing.sh" "for the build, the tests and the checks" "${needed[@]}"
