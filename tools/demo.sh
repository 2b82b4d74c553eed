#!/usr/bin/env bash
# The suite's main job on the sample files in the repository, with no typing:
# builds the suite, then runs each program's demo (every */demo*.sh) in a
# fresh scratch folder with its answers coming from a pipe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/build.sh build >/dev/null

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
