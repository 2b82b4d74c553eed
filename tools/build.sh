#!/usr/bin/env bash
# Installs what the build needs (on a Debian machine, as root), then
# configures and builds the suite into build/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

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
command -v cppcheck >/dev/null || needed+=(cppcheck)
[ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
# OpenCC: its dictionaries (which opencc brings) regenerate GB2BIG.TAB; its
# configurations (libopencc-data) serve its coverage check.
command -v opencc_dict >/dev/null || needed+=(opencc)
[ -f /usr/share/opencc/s2t.json ] || needed+=(libopencc-data)
# The Unicode Character Database (Unihan's variants, UnicodeData.txt's
# presentation forms) also regenerates GB2BIG.TAB; Unihan comes compressed.
[ -f /usr/share/unicode/UnicodeData.txt ] || needed+=(unicode-data)
command -v bzcat >/dev/null || needed+=(bzip2)
# The Chinese texts of the XLATE benchmark.
[ -d /usr/share/man/zh_CN ] || needed+=(manpages-zh)
[ -f /usr/share/games/fortunes/chinese ] || needed+=(fortunes-zh)
if [ ${#needed[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: ${needed[*]} (run as root, or install them with apt-get)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${needed[@]}" >/dev/null
fi

cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
