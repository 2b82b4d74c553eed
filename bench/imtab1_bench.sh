#!/usr/bin/env bash
# IMTAB1's speed on 16000-row tables (random, sorted, reversed, all one
# index), beside a build that uses the quadratic exchange procedure written
# plainly over C strings (build/bench/IMTAB1_literal).
#   1. the sort alone (build/bench/imtab1_sort_bench), both procedures;
#   2. the whole run of both programs, console to a file, and the two
#      dictionaries compared byte for byte.
# Usage: bench/imtab1_bench.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
[ -x "$build/bin/IMTAB1" ] || tools/build.sh "$build"
cmake --build "$build" --target IMTAB1 IMTAB1_literal imtab1_sort_bench >/dev/null

echo "== The sort alone (seconds per sort)"
"$build/bench/imtab1_sort_bench" 16000
echo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
folder = sys.argv[1]
random.seed(1)
n = 16000
def char(i):  # a BIG5 character, lead 0xA4..0xC5
    return bytes([0xA4 + (i // 157) % 34, [*range(0x40, 0x7F), *range(0xA1, 0xFF)][i % 157]])
def index(v):
    s = ""
    while True:
        s += chr(ord('a') + v % 26); v //= 26
        if v == 0 or len(s) == 5: return s
tables = {
    "random": [index(random.randrange(5000)) for i in range(n)],
    "sorted": ["k%05d" % (i // 3) for i in range(n)],
    "reversed": ["k%05d" % ((n - 1 - i) // 3) for i in range(n)],
    "all-one": ["same"] * n,
}
for name, keys in tables.items():
    with open(f"{folder}/{name}.tab", "wb") as f:
        for i, k in enumerate(keys):
            f.write(k.encode() + b" " + char(i) + b"\r\n")
PY

now() { date +%s.%N; }
echo "== The whole run (seconds, console to a file)"
printf '%-9s %10s %12s %9s  %s\n' table IMTAB1 literal ratio dictionaries
for name in random sorted reversed all-one; do
  cd "$work"
  t0=$(now)
  printf '\n' | "$build/bin/IMTAB1" "$name.tab" "$name.fast" >fast.out
  t1=$(now)
  printf '\n' | "$build/bench/IMTAB1_literal" "$name.tab" "$name.lit" >literal.out
  t2=$(now)
  same=$(cmp -s "$name.fast" "$name.lit" && echo identical || echo DIFFERENT)
  awk -v n="$name" -v a="$t0" -v b="$t1" -v c="$t2" -v s="$same" \
    'BEGIN { printf "%-9s %10.4f %12.4f %9.1f  %s\n", n, b - a, c - b, (c - b) / (b - a), s }'
  cd - >/dev/null
done
