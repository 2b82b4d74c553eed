#!/usr/bin/env bash
# XLATE's command-line form against the tools a script would use instead:
# GB to UTF-8 and UTF-8 to GB beside iconv on the same text and beside a
# copy (cat IN > OUT), with menu entries 2 and 3 for comparison; a pipe in
# and out (cat IN | XLATE | cat > OUT) beside the same pipe through cat; and
# 1,000 files of 5 KB converted in one run with -d beside a shell loop of
# cat (and of XLATE) over the same files. Wall times, the median of the
# rounds, taken in turn; ratios to the copy. The text: Debian's Chinese man
# pages and fortunes (manpages-zh, fortunes-zh) in GB 2312, repeated up to
# the size. Every run writes new files in an empty folder.
#
#   bench/xlate_cli_bench.sh [BIN_DIR] [MEGABYTES] [ROUNDS]
#
# BIN_DIR holds XLATE and GB2BIG.TAB (default build/bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
megabytes=${2:-50}
rounds=${3:-5}
[ -x "$bin/XLATE" ] || { echo "no $bin/XLATE: build first (tools/build.sh build)" >&2; exit 1; }
for tool in iconv python3 cat; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -d /usr/share/man/zh_CN ] && [ -f /usr/share/games/fortunes/chinese ] ||
  { echo "needs Debian's manpages-zh and fortunes-zh (apt-get install manpages-zh fortunes-zh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

{
  find /usr/share/man/zh_CN -name '*.gz' | sort | xargs zcat | grep -v '^\.'
  cat /usr/share/games/fortunes/chinese /usr/share/games/fortunes/tang300 /usr/share/games/fortunes/song100
} | iconv -c -f UTF-8 -t GB2312 >unit.gb
python3 - "$megabytes" <<'PY'
import os, sys
unit = open("unit.gb", "rb").read()
size = int(sys.argv[1]) << 20
with open("text.gb", "wb") as f:
    for _ in range(size // len(unit)):
        f.write(unit)
    f.write(unit[: size % len(unit)])
# 1,000 files of 5 KB, each cut after a line end.
os.mkdir("small")
at = 0
for k in range(1000):
    end = unit.index(b"\n", at + 5000) + 1 if unit.find(b"\n", at + 5000) >= 0 else len(unit)
    if end - at < 4000:
        at, end = 0, unit.index(b"\n", 5000) + 1
    with open(f"small/{k:04}.gb", "wb") as f:
        f.write(unit[at:end])
    at = end
PY
iconv -f GB2312 -t UTF-8 text.gb >text.utf8
"$bin/XLATE" -q --from gb --to big5 text.gb text.big5

python3 - "$bin" "$rounds" <<'PY'
import glob, os, shutil, statistics, subprocess, sys, time
bin_dir, rounds = sys.argv[1], int(sys.argv[2])
xlate = os.path.join(bin_dir, "XLATE")
small = sorted(glob.glob(os.path.abspath("small/*.gb")))

def run(argv, stdin=None, stdout=None):
    """Wall seconds of one run in a new empty folder "out" (@ in argv)."""
    folder = os.path.abspath("out")
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    argv = [a.replace("@", folder) for a in argv]
    with open(stdin or os.devnull, "rb") as i, \
         open(os.path.join(folder, stdout) if stdout else os.devnull, "wb") as o:
        start = time.perf_counter()
        code = subprocess.run(argv, stdin=i, stdout=o, stderr=subprocess.DEVNULL).returncode
        wall = time.perf_counter() - start
    # iconv ends with 1 when it left characters out.
    if code != 0 and not (argv[0] == "iconv" and code == 1):
        sys.exit(f"failed ({code}): {' '.join(argv)}")
    return wall

def table(title, runs):
    """runs: (label, argv, stdin, stdout); the first is the copy."""
    times = [[] for _ in runs]
    for _ in range(rounds):
        for k, (_, argv, stdin, stdout) in enumerate(runs):
            times[k].append(run(argv, stdin, stdout))
    med = statistics.median
    print(f"\n{title} (median of {rounds} rounds)")
    print(f"  {'':<44} {'seconds':>8} {'/ copy':>7}")
    for (label, *_), t in zip(runs, times):
        ratios = [x / c for x, c in zip(t, times[0])]
        print(f"  {label:<44} {med(t):8.3f} {med(ratios):7.2f}")

gb, utf8, big5 = (os.path.abspath(n) for n in ("text.gb", "text.utf8", "text.big5"))
load = ", ".join(f"{x:.1f}" for x in os.getloadavg())
print(f"{os.path.getsize(gb)} bytes of GB text ({os.path.getsize(utf8)} as UTF-8); "
      f"{len(os.sched_getaffinity(0))} processors, load average {load}")
table("GB to UTF-8", [
    ("cat IN > OUT", ["cat", gb], None, "out"),
    ("XLATE --from gb --to utf-8 IN OUT", [xlate, "-q", "--from", "gb", "--to", "utf-8", gb, "@/out"], None, None),
    ("iconv -f GB2312 -t UTF-8 IN > OUT", ["iconv", "-f", "GB2312", "-t", "UTF-8", gb], None, "out"),
    ("XLATE --from gb --to big5 (entry 2)", [xlate, "-q", "--from", "gb", "--to", "big5", gb, "@/out"], None, None),
])
table("UTF-8 to GB", [
    ("cat IN > OUT", ["cat", utf8], None, "out"),
    ("XLATE --from utf-8 --to gb IN OUT", [xlate, "-q", "--from", "utf-8", "--to", "gb", utf8, "@/out"], None, None),
    ("iconv -f UTF-8 -t GB2312 IN > OUT", ["iconv", "-f", "UTF-8", "-t", "GB2312", utf8], None, "out"),
    ("XLATE --from big5 --to gb (entry 3)", [xlate, "-q", "--from", "big5", "--to", "gb", big5, "@/out"], None, None),
])
table("a pipe in and out", [
    ("cat IN | cat | cat > OUT", ["sh", "-c", f"cat '{gb}' | cat | cat > @/out"], None, None),
    ("cat IN | XLATE --from gb --to utf-8 | cat > OUT",
     ["sh", "-c", f"cat '{gb}' | '{xlate}' -q --from gb --to utf-8 | cat > @/out"], None, None),
    ("cat IN | iconv -f GB2312 -t UTF-8 | cat > OUT",
     ["sh", "-c", f"cat '{gb}' | iconv -f GB2312 -t UTF-8 | cat > @/out"], None, None),
    ("cat IN | XLATE --from gb --to big5 | cat > OUT",
     ["sh", "-c", f"cat '{gb}' | '{xlate}' -q --from gb --to big5 | cat > @/out"], None, None),
])
listing = os.path.abspath("small.list")
with open(listing, "w") as f:
    f.write("\n".join(small) + "\n")
table(f"{len(small)} files of about 5 KB", [
    ("shell loop of cat", ["sh", "-c", f"while read -r f; do cat \"$f\" > @/${{f##*/}}; done < '{listing}'"], None, None),
    ("XLATE --from gb --to big5 -d DIR FILE...", [xlate, "-q", "--from", "gb", "--to", "big5", "-d", "@"] + small, None, None),
    ("shell loop of XLATE --from gb --to big5",
     ["sh", "-c", f"while read -r f; do '{xlate}' -q --from gb --to big5 \"$f\" @/${{f##*/}}; done < '{listing}'"], None, None),
    ("shell loop of iconv -f GB2312 -t UTF-8",
     ["sh", "-c", f"while read -r f; do iconv -f GB2312 -t UTF-8 \"$f\" > @/${{f##*/}}; done < '{listing}'"], None, None),
])
PY
