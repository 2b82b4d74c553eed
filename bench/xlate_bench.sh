#!/usr/bin/env bash
# XLATE's five menu entries against copying the file: for each entry, XLATE's
# wall time beside cat's (cat IN > OUT) and iconv's on the same input, in the
# same run, taken in turn (XLATE, cat, iconv, iconv) and reported as the
# median of the ratios to cat, with each program's peak memory. Two texts:
# a synthetic GB text and a real one made from Debian's Chinese man pages and
# fortunes (manpages-zh, fortunes-zh) through iconv. Every run writes a new
# file (entry 4: its pieces) in an empty folder. Goals: XLATE / cat at most 2
# (entry 1, whose output is larger: 3). A third text, the real one's ASCII
# as one line, shows that a line far longer than HZ's limit of 79 bytes costs
# no more than short ones. After the real text's table, the cutter beside the
# system calls of a cut alone (xlate_cut_floor, which the build makes in
# bench/ beside bin/): what the pieces themselves cost on this machine.
#
#   bench/xlate_bench.sh [BIN_DIR] [MEGABYTES] [ROUNDS]
#
# BIN_DIR holds XLATE and GB2BIG.TAB (default build/bin). Run it under
# "taskset -c 0,1" to see what a 2-core machine gives (the peers and XLATE
# alike run on those processors only).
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

# Synthetic: lines of 5 to 60 items (four in five a GB 2312 hanzi, the rest
# ASCII, the odd "~"), ended CR LF.
python3 - "$megabytes" synthetic.gb <<'PY'
import random, sys
random.seed(1)
chars = [bytes([l, t]) for l in range(0xB0, 0xF8) for t in range(0xA1, 0xFF)
         if not (l == 0xD7 and t > 0xF9)]
block = bytearray()
while len(block) < 1 << 20:
    line = bytearray()
    for _ in range(random.randint(5, 60)):
        r = random.random()
        line += random.choice(chars) if r < 0.8 else (b"~" if r < 0.81 else bytes([random.randint(0x21, 0x7D)]))
    block += line + b"\r\n"
size = int(sys.argv[1]) << 20
with open(sys.argv[2], "wb") as f:
    for _ in range(size // len(block)):
        f.write(block)
    f.write(block[: size % len(block)])
PY

# Real: the man pages' text (their roff request lines left out) and the
# fortunes, in GB 2312 with CR LF line ends, repeated up to the size.
{
  find /usr/share/man/zh_CN -name '*.gz' | sort | xargs zcat | grep -v '^\.'
  cat /usr/share/games/fortunes/chinese /usr/share/games/fortunes/tang300 /usr/share/games/fortunes/song100
} | iconv -c -f UTF-8 -t GB2312 | sed 's/$/\r/' >unit.gb
python3 - "$megabytes" unit.gb real.gb <<'PY'
import sys
unit = open(sys.argv[2], "rb").read()
size = int(sys.argv[1]) << 20
with open(sys.argv[3], "wb") as f:
    for _ in range(size // len(unit)):
        f.write(unit)
    f.write(unit[: size % len(unit)])
PY

# One line: the real text's printable ASCII, without its line ends.
tr -cd ' -~' <real.gb >line.gb

python3 - "$bin" "$rounds" <<'PY'
import os, statistics, subprocess, sys, time, shutil
bin_dir, rounds = sys.argv[1], int(sys.argv[2])
xlate = os.path.join(bin_dir, "XLATE")

def run(argv, answer="", stdout_name=None, peak=False, before=None):
    """Wall seconds of one run in a new empty folder, or with peak=True its
    peak resident KB, measured by GNU time in a run of its own (a child of
    this script would carry the script's own memory in its figure). The
    command `before`, if any, runs in the folder first, untimed."""
    folder = os.path.abspath("out")
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    if before:
        subprocess.run([a.replace("@", folder) for a in before], check=True)
    with open("answer", "w") as f:
        f.write(answer)
    out = os.path.join(folder, stdout_name) if stdout_name else os.devnull
    actions = [(os.POSIX_SPAWN_OPEN, 0, "answer", os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    argv = [a.replace("@", folder) for a in argv]
    program = argv[0]
    if peak:
        argv = ["/usr/bin/time", "-f", "%M", "-o", os.path.abspath("peak")] + argv
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    # iconv -c ends with 1 when it left characters out.
    if code != 0 and not (program == "iconv" and code == 1):
        sys.exit(f"failed ({code}): {' '.join(argv)}")
    if peak:
        with open("peak") as f:
            return int(f.read().split()[-1])
    return wall

def prepare(text):
    """The input of each entry, made from the GB text."""
    gb = os.path.abspath(text + ".gb")
    inputs = {"2": gb, "1": gb, "4": gb}
    hz = os.path.abspath(text + ".hz")
    big5 = os.path.abspath(text + ".big5")
    subprocess.run([xlate, gb, hz], input=b"1\n", stdout=subprocess.DEVNULL, check=True)
    if subprocess.run(["iconv", "-c", "-f", "GB2312", "-t", "BIG5", "-o", big5, gb]).returncode > 1:
        sys.exit("iconv failed")
    inputs["0"] = hz
    inputs["3"] = big5
    return inputs

entries = [("0", "HZ to GB"), ("1", "GB to HZ"), ("2", "GB to BIG5"), ("3", "BIG5 to GB"),
           ("4", "cutter")]

def peers(entry, src):
    # iconv in the entry's own direction of reading: BIG5 for entry 3.
    source = "BIG5" if entry == "3" else "GB2312"
    target = "GB2312" if entry == "3" else "BIG5"
    return [(["iconv", "-c", "-f", source, "-t", "UTF-8", src], "out.txt"),
            (["iconv", "-c", "-f", source, "-t", target, src], "out.txt")]

def cut_floor(src):
    """The cutter beside the system calls of a cut alone (xlate_cut_floor,
    built beside BIN_DIR): making the pieces, writing them, and both, the
    pieces made on a second thread as XLATE makes them."""
    floor = os.path.join(bin_dir, "..", "bench", "xlate_cut_floor")
    if not os.access(floor, os.X_OK):
        print(f"(no {floor}: the build makes it, with the rest)")
        return
    count = str(-(-os.path.getsize(src) // 50000))
    runs = [(["cat", src], "", "out.txt", None),
            ([xlate, src, "@/result.txt"], "4\n", None, None),
            ([floor, "create", "@", count], "", None, None),
            ([floor, "write", "@", src], "", None, [floor, "create", "@", count]),
            ([floor, "cut", "@", src], "", None, None)]
    ratios = [[] for _ in runs]
    for _ in range(rounds):
        times = [run(argv, answer, out, before=before) for argv, answer, out, before in runs]
        for i, t in enumerate(times):
            ratios[i].append(t / times[0])
    med = statistics.median
    print(f"the cut's floor here: the system calls alone, {count} pieces of 50000 bytes "
          f"(median of {rounds} rounds in turn, ratios to cat)")
    for label, r in zip(["XLATE's cut", "only making the pieces, empty",
                         "only writing them, the pieces already there",
                         "both, each piece made ahead on a second thread"], ratios[1:]):
        print(f"  {label:<48} {med(r):5.2f}")

for text in ("synthetic", "real", "line"):
    inputs = prepare(text)
    size = os.path.getsize(inputs["1"])
    with open(inputs["1"], "rb") as f:
        high = bytes(range(0x80, 0x100))
        ascii_share = sum(len(b.translate(None, high)) for b in iter(lambda: f.read(1 << 20), b"")) / size
    load = ", ".join(f"{x:.1f}" for x in os.getloadavg())
    print(f"\n{text} text: {size} bytes of GB text, {ascii_share:.0%} of its bytes ASCII; "
          f"median of {rounds} rounds, ratios to cat; {len(os.sched_getaffinity(0))} processors, "
          f"load average {load} (a shared machine's ratios vary with it)")
    print(f"{'entry':<16} {'XLATE s':>8} {'cat s':>7} {'XLATE/cat':>10} "
          f"{'iconv UTF-8/cat':>16} {'iconv -c/cat':>13}  peak KB XLATE / cat / iconv")
    for entry, name in entries:
        src = inputs[entry]
        xlate_run = ([xlate, src, "@/result.txt"], entry + "\n", None)
        cat_run = (["cat", src], "", "out.txt")
        (argv_u, o_u), (argv_c, o_c) = peers(entry, src)
        runs = [xlate_run, cat_run, (argv_u, "", o_u), (argv_c, "", o_c)]
        ratios, ratios_u, ratios_c, tx, tc = [], [], [], [], []
        for _ in range(rounds):
            x, c, u, k = (run(*r) for r in runs)
            ratios.append(x / c); ratios_u.append(u / c); ratios_c.append(k / c)
            tx.append(x); tc.append(c)
        peak = [run(*r, peak=True) for r in runs]
        peak = [peak[0], peak[1], max(peak[2], peak[3])]
        med = statistics.median
        print(f"{entry + ' ' + name:<16} {med(tx):8.3f} {med(tc):7.3f} {med(ratios):10.2f} "
              f"{med(ratios_u):16.2f} {med(ratios_c):13.2f}  {peak[0]} / {peak[1]} / {peak[2]}")
    if text == "real":
        cut_floor(inputs["4"])
PY
