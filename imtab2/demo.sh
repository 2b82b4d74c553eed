#!/usr/bin/env bash
# IMTAB2 on the sample BIG5 phrase table: the key for the opening pause comes
# from a pipe, and the dictionary and its registry line are shown as bytes.
set -euo pipefail
: "${BIN:?BIN must name the folder of the built programs}"
: "${SRC:?SRC must name the repository}"

cp "$SRC/imtab2/samples/PHRASES.B5" .
echo "== The phrase table PHRASES.B5 (BIG5, lines ended by CR LF):"
cat -A PHRASES.B5
echo
echo "== echo | IMTAB2 PHRASES.B5 PHRASES.DIC"
echo | "$BIN/IMTAB2" PHRASES.B5 PHRASES.DIC
echo
echo "(exit code 0)"
echo
size=$(stat -c %s PHRASES.DIC)
echo "== PHRASES.DIC: $size bytes, $((size / 80)) records of 80 bytes (20 bytes a row below):"
od -A x -t x1z -v -w20 PHRASES.DIC
echo
echo "== _user2.dat:"
cat -A _user2.dat
echo

echo "== The same table with lines ended by LF alone gives the same dictionary:"
tr -d '\r' < PHRASES.B5 > PHRASES-LF.B5
echo | "$BIN/IMTAB2" PHRASES-LF.B5 PHRASES-LF.DIC > /dev/null
cmp PHRASES.DIC PHRASES-LF.DIC && echo "PHRASES-LF.DIC and PHRASES.DIC are identical"
cat -A _user2.dat
echo

echo "== A dictionary named like the registry is refused, and the registry stays:"
status=0
echo | "$BIN/IMTAB2" PHRASES.B5 _user2.dat > refused.txt || status=$?
tail -n 1 refused.txt
echo "(exit code $status)"
cat -A _user2.dat
[ "$status" -eq 1 ]
