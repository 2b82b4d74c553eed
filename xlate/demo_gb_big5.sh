#!/usr/bin/env bash
# XLATE's GB-BIG5 conversions without a terminal: a GB text to BIG5 (menu
# entry 2) and back (entry 3), and a ZTX document to BIG5. The built XLATE
# finds GB2BIG.TAB beside itself. iconv shows the files as UTF-8.
# Needs BIN (the built programs) and SRC (the source tree); works in the
# current folder.
set -euo pipefail
: "${BIN:?set BIN to the folder of the built programs}"
: "${SRC:?set SRC to the source tree}"
xlate="$BIN/XLATE"
cp "$SRC/xlate/samples/news.gb" "$SRC/xlate/samples/letter.ztx" .

echo "== GB text (news.gb, CR LF line ends):"
od -A x -t x1z -v news.gb | head -4
iconv -f GB2312 -t UTF-8 news.gb | tr -d '\r'

echo
echo "== Menu entry 2: printf '2\\n' | XLATE news.gb news.big5"
printf '2\n' | "$xlate" news.gb news.big5
echo "exit code $?"
od -A x -t x1z -v news.big5 | head -4
echo "-- as UTF-8 (the Taiwan forms of OpenCC, BIG5's own dash):"
iconv -f BIG5 -t UTF-8 news.big5 | tr -d '\r'

echo
echo "== Menu entry 3: printf '3\\n' | XLATE news.big5 news.back"
printf '3\n' | "$xlate" news.big5 news.back
echo "exit code $?"
echo "-- the line ends keep only their CR (0d, no 0a):"
od -A x -t x1z -v news.back | tail -3
echo
echo "-- back in GB, as UTF-8:"
iconv -f GB2312 -t UTF-8 news.back | tr '\r' '\n'
if [ "$(tr -d '\n' < news.gb)" = "$(cat news.back)" ]; then
  echo "round trip ok: news.back is news.gb without its LF bytes"
else
  echo "round trip differs" >&2
  exit 1
fi

echo
echo "== A ZTX document to BIG5: printf '2\\n' | XLATE letter.ztx letter.big5"
od -A x -t x1z -v letter.ztx
printf '2\n' | "$xlate" letter.ztx letter.big5
echo "exit code $?"
echo "-- the 40-byte header is skipped, each CR becomes CR LF, internal codes go through GB:"
od -A x -t x1z -v letter.big5
iconv -f BIG5 -t UTF-8 letter.big5 | tr -d '\r'
