#!/usr/bin/env bash
# Builds type I dictionaries from the sample tables (one BIG5 with CR LF line
# ends, one GB with LF line ends) and shows the files IMTAB1 writes.
# Needs BIN (the built programs) and SRC (the repository); runs in the
# current folder.
set -euo pipefail
: "${BIN:?BIN must name the folder of the built programs}"
: "${SRC:?SRC must name the repository}"

cp "$SRC/imtab1/samples/pinyin.b5" "$SRC/imtab1/samples/pinyin.gb" .

show() {
  echo "--- $1"
  "${@:2}"
}

echo "== The BIG5 table (index, space, character, CR LF):"
show pinyin.b5 od -A x -t x1z -v pinyin.b5
echo
echo "== IMTAB1 pinyin.b5 PINYIN.DIC (Enter for the key):"
printf '\n' | "$BIN/IMTAB1" pinyin.b5 PINYIN.DIC
echo
echo "== The dictionary: one record per index string, nLine bytes each"
show PINYIN.DIC od -A x -t x1z -v -w"$(cut -d" " -f2 _user1.dat)" PINYIN.DIC
echo "== The registry (name, nLine, ALine, CR CR LF):"
show _user1.dat cat -A _user1.dat
echo

echo "== The GB table with LF line ends, into a sub folder:"
mkdir -p dic
show pinyin.gb od -A x -t x1z -v pinyin.gb
printf '\n' | "$BIN/IMTAB1" pinyin.gb dic/PINYIN.DIC >console.txt
tail -n 4 console.txt
show dic/PINYIN.DIC od -A x -t x1z -v -w"$(cut -d" " -f2 _user1.dat)" dic/PINYIN.DIC
show _user1.dat cat -A _user1.dat
echo

echo "== A malformed table stops with its message, exit code 1, and keeps the old files:"
printf 'ok \xa4\x40\r\nab \r\ncd \xa4\x41\r\n' >broken.b5
cp dic/PINYIN.DIC before.dic
status=0
printf '\n' | "$BIN/IMTAB1" broken.b5 dic/PINYIN.DIC >console.txt || status=$?
tail -n 3 console.txt
echo "exit code: $status"
[ "$status" -eq 1 ] || { echo "expected exit code 1" >&2; exit 1; }
cmp before.dic dic/PINYIN.DIC && echo "dic/PINYIN.DIC unchanged"
show _user1.dat cat -A _user1.dat
