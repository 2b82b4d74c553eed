#!/usr/bin/env bash
# The suite's main job on the sample files in the repository, with no typing:
# builds the four programs, then runs each program's demo (every */demo*.sh)
# in a fresh scratch folder with its answers coming from a pipe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

echo "== Building the four programs into build/bin (tools/build.sh; the first build"
echo "   installs what is missing as root and compiles the suite, a minute or two)"
tools/build.sh build -- --target XLATE IMTAB1 IMTAB2 install_program gb2big_table
echo "== Built XLATE, IMTAB1, IMTAB2 and install in build/bin"

status=0
for demo in xlate/demo*.sh imtab1/demo*.sh imtab2/demo*.sh install/demo*.sh; do
  [ -f "$demo" ] || continue
  scratch=$(mktemp -d)
  printf '\n======== %s ========\n' "$demo"
  if ! (cd "$scratch" && BIN="$root/build/bin" SRC="$root" bash "$root/$demo" </dev/null); then
    printf '%s FAILED\n' "$demo"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
