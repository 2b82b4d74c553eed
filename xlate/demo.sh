#!/usr/bin/env bash
# XLATE without a terminal: GB text to HZ and back, a ZTX document to HZ, and a
# file cut into pieces. The menu answers come one a line on standard input.
# Needs BIN (the built programs) and SRC (the source tree); works in the
# current folder.
set -euo pipefail
: "${BIN:?set BIN to the folder of the built programs}"
: "${SRC:?set SRC to the source tree}"
xlate="$BIN/XLATE"
cp "$SRC/xlate/samples/spring.gb" "$SRC/xlate/samples/letter.ztx" .

echo "== GB text (spring.gb), its first bytes:"
od -A x -t x1z -v spring.gb | head -4

echo
echo "== Menu entry 1: printf '1\\n' | XLATE spring.gb spring.hz"
printf '1\n' | "$xlate" spring.gb spring.hz
echo "exit code $?"
echo "-- spring.hz (7-bit, no line over 79 bytes; cat -A shows CR as ^M, LF as \$):"
cat -A spring.hz
awk '{ if (length($0) > 79) { print "line too long: " length($0); exit 1 } }' spring.hz

echo
echo "== Menu entry 0: printf '0\\n' | XLATE spring.hz spring.back"
printf '0\n' | "$xlate" spring.hz spring.back
echo "-- Back to GB: equal to spring.gb once the encoder's own line breaks (lone LF) are gone:"
tr -d '\n' <spring.back | sed 's/\r/\r\n/g' | cmp - spring.gb
echo "round trip ok"

echo
echo "== A ZTX document (letter.ztx: 40-byte header, internal codes, backslash escapes):"
od -A x -t x1z -v letter.ztx
echo "== Menu entry 1 on it: printf '1\\n' | XLATE letter.ztx letter.hz"
printf '1\n' | "$xlate" letter.ztx letter.hz
cat -A letter.hz

echo
echo "== Existing output: the overwrite question takes one answer line (y, n, ...):"
printf 'n\n' | "$xlate" spring.gb spring.hz && exit 1 || echo "exit code $? (answered n: spring.hz kept)"

echo
for _ in $(seq 300); do cat spring.gb; done >long.gb
echo "== Menu entry 4: cutting long.gb ($(stat -c %s long.gb) bytes): printf '4\\n' | XLATE long.gb long.txt"
printf '4\n' | "$xlate" long.gb long.txt
ls -l long.*
pieces=$(ls long.[0-9]* | sort -t. -k2 -n)
cat $pieces | cmp - long.gb
echo "the pieces join back to long.gb; each ends at a line end:"
for p in $pieces; do printf '%s ends with: ' "$p"; tail -c 2 "$p" | od -A n -t x1; done
