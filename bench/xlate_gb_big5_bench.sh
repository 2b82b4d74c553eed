#!/usr/bin/env bash
# Speed of XLATE's menu entries 2 (GB to BIG5) and 3 (BIG5 to GB) on a 50 MB
# text, side by side with iconv (the same character sets, no simplified to
# traditional mapping) and OpenCC (s2t and t2s, on the same text as UTF-8).
# Prints seconds, peak memory and the ratios.
#
#   bench/xlate_gb_big5_bench.sh [BIN] [MEGABYTES]
#
# BIN is the folder of the built XLATE (default build/bin); GB2BIG.TAB is
# found beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
megabytes=${2:-50}
for tool in iconv opencc python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -f /usr/share/opencc/s2t.json ] || { echo "needs OpenCC's configurations (Debian: libopencc-data)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# GB text: lines of 30 characters drawn from the whole GB 2312 hanzi grid,
# with commas, full stops, a few ASCII words and CR LF line ends.
python3 - "$megabytes" <<'PY'
import random, sys
random.seed(1)
hanzi = [bytes([lead, trail]) for lead in range(0xB0, 0xF8) for trail in range(0xA1, 0xFF)
         if not (lead == 0xD7 and trail > 0xF9)]
target = int(sys.argv[1]) * 1024 * 1024
with open("in.gb", "wb") as out:
    written = 0
    while written < target:
        line = b"".join(random.choice(hanzi) for _ in range(30))
        line = line[:20] + b"\xa3\xac" + line[20:40] + b" ZTX 2.0 " + line[40:] + b"\xa1\xa3\r\n"
        out.write(line)
        written += len(line)
PY
iconv -f GB2312 -t UTF-8 in.gb > in.utf8
size=$(stat -c %s in.gb)

# seconds and peak resident kilobytes of a command
measure() {
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cat time.txt
}
xlate() {  # entry, input, output
  rm -f "$3"
  printf '%s\n' "$1" | /usr/bin/time -f "%e %M" -o time.txt "$bin/XLATE" "$2" "$3" >/dev/null
  cat time.txt
}

read -r x2 x2mem < <(xlate 2 in.gb out.big5)
read -r i2 i2mem < <(measure iconv -f GB2312 -t BIG5 -c -o iconv.big5 in.gb)
read -r o2 o2mem < <(measure opencc -c s2t -i in.utf8 -o opencc.t.utf8)
iconv -f BIG5 -t UTF-8 out.big5 > big5.utf8 2>/dev/null || true
read -r x3 x3mem < <(xlate 3 out.big5 back.gb)
read -r i3 i3mem < <(measure iconv -f BIG5 -t GB2312 -c -o iconv.gb out.big5)
read -r o3 o3mem < <(measure opencc -c t2s -i big5.utf8 -o opencc.s.utf8)

ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print(f'{a/b:.1f}' if b>0 else 'inf')" "$1" "$2"; }
echo "input: $size bytes of GB text ($(stat -c %s in.utf8) bytes as UTF-8)"
printf '%-34s %8s %10s\n' "" "seconds" "peak KB"
printf '%-34s %8s %10s\n' "XLATE entry 2 (GB to BIG5)" "$x2" "$x2mem" \
  "iconv -f GB2312 -t BIG5 -c" "$i2" "$i2mem" "opencc -c s2t (UTF-8)" "$o2" "$o2mem" \
  "XLATE entry 3 (BIG5 to GB)" "$x3" "$x3mem" "iconv -f BIG5 -t GB2312 -c" "$i3" "$i3mem" \
  "opencc -c t2s (UTF-8)" "$o3" "$o3mem"
echo "entry 2: iconv takes $(ratio "$i2" "$x2")x and opencc $(ratio "$o2" "$x2")x the time of XLATE"
echo "entry 3: iconv takes $(ratio "$i3" "$x3")x and opencc $(ratio "$o3" "$x3")x the time of XLATE"
