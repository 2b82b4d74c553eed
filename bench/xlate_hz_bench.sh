#!/usr/bin/env bash
# Speed and memory of XLATE's HZ encoder, HZ decoder and cutter on a 50 MB GB
# text, side by side with iconv (GB2312 to UTF-8) and split -C 65000 on the
# same file. Goals: encode and decode each at most 0.5 of iconv's time, the
# cutter at most 2 times split's; peak memory flat (no whole-file buffers).
#
#   bench/xlate_hz_bench.sh [BIN_DIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
megabytes=${2:-50}
xlate="$bin/XLATE"
[ -x "$xlate" ] || { echo "no $xlate: build first (tools/build.sh build)" >&2; exit 1; }
command -v iconv >/dev/null || { echo "iconv is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The text: lines of GB 2312 characters, letters, digits and the odd "~",
# ended CR LF, repeated up to the size.
python3 - "$megabytes" <<'PY'
import random, sys
random.seed(1)
chars = []
for lead in range(0xB0, 0xF8):
    for trail in range(0xA1, 0xFF):
        b = bytes([lead, trail])
        try:
            b.decode("gb2312")
            chars.append(b)
        except UnicodeDecodeError:
            pass
block = bytearray()
while len(block) < 1 << 20:
    line = bytearray()
    for _ in range(random.randint(5, 60)):
        r = random.random()
        line += random.choice(chars) if r < 0.8 else (b"~" if r < 0.81 else bytes([random.randint(0x21, 0x7D)]))
    block += line + b"\r\n"
size = int(sys.argv[1]) << 20
with open("in.gb", "wb") as f:
    for _ in range(size // len(block)):
        f.write(block)
    f.write(block[: size % len(block)])
PY
echo "input: $(stat -c %s in.gb) bytes of GB text"

# Best of three wall-clock times, in seconds. With /usr/bin/time, the peak
# memory of one more run goes to the file "peak".
timed() {
  local best="" start end t
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  : >peak
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v -o time.log bash -c "$(declare -f "$1"); xlate=$xlate; $*" >/dev/null 2>&1 || true
    awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2 " KB peak"}' time.log >peak
  fi
  printf '%.3f' "$best"
}
convert() {  # input output menu-answer
  rm -f "$2" && printf '%s\n' "$3" | "$xlate" "$1" "$2"
}
to_utf8() {
  iconv -f GB2312 -t UTF-8 -o out.utf8 in.gb
}
cut_xlate() {
  rm -rf pieces && mkdir pieces && printf '4\n' | "$xlate" in.gb pieces/cut.new
}
cut_split() {
  rm -rf splits && mkdir splits && split -C 65000 in.gb splits/x
}

t_iconv=$(timed to_utf8); m_iconv=$(cat peak)
t_enc=$(timed convert in.gb out.hz 1); m_enc=$(cat peak)
t_dec=$(timed convert out.hz back.gb 0); m_dec=$(cat peak)
t_split=$(timed cut_split); m_split=$(cat peak)
t_cut=$(timed cut_xlate); m_cut=$(cat peak)

# The round trip must give the text back, less the encoder's own line breaks.
python3 - <<'PY'
import sys
src = open("in.gb", "rb").read()
back = open("back.gb", "rb").read()
sys.exit(0 if back.replace(b"\r\n", b"\r").replace(b"\n", b"") == src.replace(b"\r\n", b"\r") else "round trip differs")
PY
pieces=$(ls pieces | grep -v '\.new$' | sort -t. -k2 -n)
(cd pieces && cat $pieces) | cmp - in.gb || { echo "pieces differ from the input" >&2; exit 1; }

ratio() { echo "scale=2; $1 / $2" | bc -l; }
printf '%-28s %8s s  %s\n' "iconv GB2312 -> UTF-8" "$t_iconv" "$m_iconv"
printf '%-28s %8s s  %s  ratio to iconv %s (goal <= 0.5)\n' "XLATE encode (entry 1)" "$t_enc" "$m_enc" "$(ratio "$t_enc" "$t_iconv")"
printf '%-28s %8s s  %s  ratio to iconv %s (goal <= 0.5)\n' "XLATE decode (entry 0)" "$t_dec" "$m_dec" "$(ratio "$t_dec" "$t_iconv")"
printf '%-28s %8s s  %s\n' "split -C 65000" "$t_split" "$m_split"
printf '%-28s %8s s  %s  ratio to split %s (goal <= 2)\n' "XLATE cut (entry 4)" "$t_cut" "$m_cut" "$(ratio "$t_cut" "$t_split")"
echo "pieces: $(ls pieces | wc -l) files (the empty output name included)"
