#!/usr/bin/env bash
# The suite's main job on the sample files in the repository, with no typing:
# builds the four programs into build-demo/bin, then runs each program's demo
# (every */demo*.sh) in a fresh scratch folder with its answers coming from a
# pipe. It needs only what the programs need: a C++20 compiler, CMake and a
# build tool (make or Ninja); as root it installs those that are missing with
# apt-get, an ordinary user is told which. The tests and the tools they need
# are tools/test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-demo

needed=()
command -v c++ >/dev/null || command -v g++ >/dev/null || command -v clang++ >/dev/null ||
  needed+=(g++)
command -v cmake >/dev/null || needed+=(cmake)
command -v make >/dev/null || command -v ninja >/dev/null || needed+=(make)
tools/install_missing.sh "to build the programs" "${needed[@]}"

echo "== Building the four programs into $build/bin (a Release build without the"
echo "   tests; the first one compiles the suite, a minute or two)"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target XLATE IMTAB1 IMTAB2 install_program gb2big_table
echo "== Built XLATE, IMTAB1, IMTAB2 and install in $build/bin"

status=0
for demo in xlate/demo*.sh imtab1/demo*.sh imtab2/demo*.sh install/demo*.sh; do
  [ -f "$demo" ] || continue
  scratch=$(mktemp -d)
  printf '\n======== %s ========\n' "$demo"
  if ! (cd "$scratch" && BIN="$root/$build/bin" SRC="$root" bash "$root/$demo" </dev/null); then
    printf '%s FAILED\n' "$demo"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
