#!/usr/bin/env bash
# Regenerates data/GB2BIG.TAB from the system's iconv charts and OpenCC's
# character dictionaries (Debian: opencc, which brings libopencc1.1 with the
# .ocd2 dictionaries), and prints the table's coverage.
#
#   tools/gen_gb2big/regenerate.sh                 build gen_gb2big in build/, write the table
#   tools/gen_gb2big/regenerate.sh --check [GEN]   regenerate into a temporary file and compare
#
# Exit 77 (a skipped test) when opencc_dict or the dictionaries are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
gen=${1:-}
dicts=${OPENCC_DICT_DIR:-/usr/share/opencc}

if ! command -v opencc_dict >/dev/null; then
  echo "skipped: opencc_dict is not installed (Debian package opencc)" >&2
  exit 77
fi
for name in STCharacters TSCharacters TWVariants TWVariantsRev; do
  if [ ! -f "$dicts/$name.ocd2" ]; then
    echo "skipped: $dicts/$name.ocd2 is missing (Debian package libopencc1.1)" >&2
    exit 77
  fi
done

if [ -z "$gen" ]; then
  [ -f "$root/build/build.ninja" ] || "$root/tools/build.sh" build
  cmake --build "$root/build" --target gen_gb2big >/dev/null
  gen=$root/build/tools/gen_gb2big/gen_gb2big
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in STCharacters TSCharacters TWVariants TWVariantsRev; do
  opencc_dict -i "$dicts/$name.ocd2" -o "$work/$name.txt" -f ocd2 -t text
done
"$gen" "$work/STCharacters.txt" "$work/TSCharacters.txt" "$work/TWVariants.txt" \
  "$work/TWVariantsRev.txt" "$work/GB2BIG.TAB"

if [ $check -eq 1 ]; then
  if cmp "$work/GB2BIG.TAB" "$root/data/GB2BIG.TAB"; then
    echo "data/GB2BIG.TAB is what the generator makes"
  else
    echo "data/GB2BIG.TAB differs from what the generator makes: run tools/gen_gb2big/regenerate.sh" >&2
    exit 1
  fi
else
  mkdir -p "$root/data"
  cp "$work/GB2BIG.TAB" "$root/data/GB2BIG.TAB"
  echo "wrote data/GB2BIG.TAB"
fi
