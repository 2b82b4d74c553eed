#!/usr/bin/env bash
# Regenerates data/GB2BIG.TAB and its dump data/GB2BIG.txt (every answer with
# the source that gave it) from the system's iconv charts, OpenCC's character
# and phrase dictionaries (Debian: opencc, libopencc1.1, libopencc-data), the
# Unicode Character Database (Debian: unicode-data) and the word frequencies
# of jieba's dictionary (Debian: python3-jieba), records the packages' versions
# in data/GB2BIG.versions, and prints the table's coverage.
#
#   tools/gen_gb2big/regenerate.sh                 build gen_gb2big in build/, write the files
#   tools/gen_gb2big/regenerate.sh --check [GEN]   regenerate into a temporary folder and compare
#
# The word list weighs the choices between several answers: each word is
# converted by OpenCC as a phrase, to traditional Chinese (Taiwan, s2tw) and
# back (tw2s), and each character's answers are counted with the word's
# frequency (use.txt, see use_counts.h).
#
# Exit 77 (a skipped test) when a data package is missing, or when --check runs
# with other versions of them than the table was made from: other data makes
# another table, which is no fault of the committed one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
gen=${1:-}
dicts=${OPENCC_DICT_DIR:-/usr/share/opencc}
ucd=${UNICODE_DATA_DIR:-/usr/share/unicode}
recorded=$root/data/GB2BIG.versions
words=${JIEBA_DICT:-/usr/lib/python3/dist-packages/jieba/dict.txt}

skip() {
  echo "skipped: $*" >&2
  exit 77
}

dictionaries=(STCharacters TSCharacters TWVariants TWVariantsRev STPhrases TSPhrases)
command -v opencc_dict >/dev/null || skip "opencc_dict is not installed (Debian package opencc)"
command -v opencc >/dev/null || skip "opencc is not installed (Debian package opencc)"
for name in "${dictionaries[@]}"; do
  [ -f "$dicts/$name.ocd2" ] || skip "$dicts/$name.ocd2 is missing (Debian package libopencc1.1)"
done
for config in s2tw tw2s; do
  [ -f "$dicts/$config.json" ] || skip "$dicts/$config.json is missing (Debian package libopencc-data)"
done
[ -f "$words" ] || skip "$words is missing (Debian package python3-jieba)"
[ -f "$ucd/UnicodeData.txt" ] || skip "$ucd/UnicodeData.txt is missing (Debian package unicode-data)"
# unihan NAME: the command that writes Unihan_NAME.txt (Debian ships it compressed).
unihan() {
  if [ -f "$ucd/Unihan_$1.txt" ]; then
    cat "$ucd/Unihan_$1.txt"
  else
    bzcat "$ucd/Unihan_$1.txt.bz2"
  fi
}
for name in Variants Readings; do
  [ -f "$ucd/Unihan_$name.txt" ] || [ -f "$ucd/Unihan_$name.txt.bz2" ] ||
    skip "$ucd/Unihan_$name.txt is missing (Debian package unicode-data)"
  [ -f "$ucd/Unihan_$name.txt" ] || command -v bzcat >/dev/null ||
    skip "bzcat is not installed (Debian package bzip2)"
done

# The versions of the data: iconv's charts come with libc6, recorded by its
# upstream version (Debian's security updates renumber the package, never its
# charts); OpenCC's dictionaries, the tool that writes them as text, and the
# Unicode data by their package versions.
versions() {
  command -v dpkg-query >/dev/null || return 1
  echo "libc6 $(dpkg-query -W -f='${source:Upstream-Version}' libc6)"
  for package in libopencc1.1 libopencc-data opencc unicode-data python3-jieba; do
    echo "$package $(dpkg-query -W -f='${Version}' "$package")"
  done
}

if [ $check -eq 1 ]; then
  here=$(versions 2>/dev/null) || skip "the data packages' versions cannot be told here (no dpkg-query, or a package not installed as one)"
  made=$(grep -v '^#' "$recorded")
  if [ "$here" != "$made" ]; then
    skip "data/GB2BIG.TAB was made from other data packages than these: made from [$(echo $made)], here [$(echo $here)]"
  fi
fi

if [ -z "$gen" ]; then
  [ -f "$root/build/build.ninja" ] || "$root/tools/build.sh" build
  cmake --build "$root/build" --target gen_gb2big >/dev/null
  gen=$root/build/tools/gen_gb2big/gen_gb2big
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "${dictionaries[@]}"; do
  opencc_dict -i "$dicts/$name.ocd2" -o "$work/$name.txt" -f ocd2 -t text
done
unihan Variants >"$work/Unihan_Variants.txt"
unihan Readings >"$work/Unihan_Readings.txt"
# use.txt: word, frequency, the word in traditional Chinese, and back.
cut -d' ' -f1 "$words" >"$work/words"
cut -d' ' -f2 "$words" >"$work/frequencies"
opencc -c "$dicts/s2tw.json" -i "$work/words" -o "$work/traditional"
opencc -c "$dicts/tw2s.json" -i "$work/traditional" -o "$work/back"
paste "$work/words" "$work/frequencies" "$work/traditional" "$work/back" >"$work/use.txt"
"$gen" "$work/STCharacters.txt" "$work/TSCharacters.txt" "$work/TWVariants.txt" \
  "$work/TWVariantsRev.txt" "$work/STPhrases.txt" "$work/TSPhrases.txt" \
  "$work/Unihan_Variants.txt" "$work/Unihan_Readings.txt" "$ucd/UnicodeData.txt" \
  "$work/use.txt" "$work/GB2BIG.TAB" "$work/GB2BIG.txt"

if [ $check -eq 1 ]; then
  status=0
  for name in GB2BIG.TAB GB2BIG.txt; do
    if ! cmp "$work/$name" "$root/data/$name"; then
      echo "data/$name differs from what the generator makes: run tools/gen_gb2big/regenerate.sh" >&2
      status=1
    fi
  done
  [ $status -eq 0 ] && echo "data/GB2BIG.TAB and data/GB2BIG.txt are what the generator makes"
  exit $status
fi

here=$(versions) || { echo "regenerate.sh: cannot tell the data packages' versions (dpkg-query)" >&2; exit 1; }
mkdir -p "$root/data"
cp "$work/GB2BIG.TAB" "$work/GB2BIG.txt" "$root/data/"
{
  echo "# The data packages (Debian) that data/GB2BIG.TAB and data/GB2BIG.txt were made"
  echo "# from; tools/gen_gb2big/regenerate.sh --check compares only where they are these."
  echo "$here"
} >"$recorded"
echo "wrote data/GB2BIG.TAB, data/GB2BIG.txt and data/GB2BIG.versions"
