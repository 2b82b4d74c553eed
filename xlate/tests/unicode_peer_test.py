#!/usr/bin/env python3
"""Peer check of XLATE's UTF-8 legs against Python's codecs and the system's iconv.

Usage: unicode_peer_test.py PATH_TO_XLATE

For every two-byte code of GB 2312 and of BIG5 that Python's codec or iconv
knows: the code through --from SET --to utf-8, and the character through
--from utf-8 --to SET, one code a line. GB 2312 must agree with both peers on
every code. For BIG5 the two peers disagree on some codes (the ETEN
extensions and a few symbols, which iconv maps to other characters or to
private use); XLATE must agree with Python wherever the peers agree, and with
iconv everywhere, since its table is made from the same public data as
iconv's. The codes where they part are counted in the output.
"""
import subprocess
import sys


def iconv_lines(lines, src, dst):
    """Each line through iconv -c in one run: None where it gives no single character."""
    result = subprocess.run(["iconv", "-c", "-f", src, "-t", dst], input=b"\n".join(lines),
                            capture_output=True)
    out = result.stdout.split(b"\n")
    if len(out) != len(lines):
        sys.exit(f"iconv -f {src} -t {dst} gave {len(out)} lines for {len(lines)}")
    return out


def xlate(program, src, dst, data):
    result = subprocess.run([program, "-q", "--from", src, "--to", dst], input=data,
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        sys.exit(f"XLATE --from {src} --to {dst} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def codes(_codec, trails):
    for lead in range(0x81, 0xFF):
        for trail in trails:
            yield bytes([lead, trail])


def main():
    program = sys.argv[1]
    failures = []
    sets = [("gb", "gb2312", "GB2312", range(0xA1, 0xFF)),
            ("big5", "big5", "BIG5", list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)))]
    for kind, codec, charset, trails in sets:
        python, system = {}, {}
        candidates = list(codes(codec, trails))
        for code, got in zip(candidates, iconv_lines(candidates, charset, "UTF-8")):
            try:
                python[code] = code.decode(codec)
            except UnicodeDecodeError:
                pass
            text = got.decode("utf-8")
            if len(text) == 1 and ord(text) >= 0x80:
                system[code] = text
        every = sorted(set(python) | set(system))
        # Each code on a line of its own, through XLATE both ways.
        mine = xlate(program, kind, "utf-8", b"\n".join(every)).decode("utf-8").split("\n")
        agreeing = parting = agreeing_back = 0
        for code, char in zip(every, mine):
            want = system.get(code)
            if code in python and python[code] == want:
                agreeing += 1
            else:
                parting += 1
            if want is None:
                want = "\ufffd"  # a code only Python knows: no character here
            if char != want:
                failures.append(f"{kind} {code.hex()}: XLATE gives {char!r}, expected {want!r}"
                                f" (Python {python.get(code)!r}, iconv {system.get(code)!r})")
        if len(mine) != len(every):
            failures.append(f"{kind}: {len(mine)} lines back for {len(every)} codes")
        # Each character back: what iconv writes for it, and Python where they agree.
        chars = sorted({system[c] for c in every if c in system} |
                       {python[c] for c in every if c in python})
        lines = [c.encode("utf-8") for c in chars]
        by_iconv = iconv_lines(lines, "UTF-8", charset)
        back = xlate(program, "utf-8", kind, b"\n".join(lines)).split(b"\n")
        square = b"\xa1\xf5" if kind == "gb" else b"\xa1\xbc"
        for char, want, got in zip(chars, by_iconv, back):
            want = want if want else square  # no code in the set: the white square
            try:
                by_python = char.encode(codec)
            except UnicodeEncodeError:
                by_python = square
            if got != want:
                failures.append(f"{kind}: U+{ord(char):04X} gives {got.hex()}, iconv {want.hex()}")
            elif by_python == want:
                agreeing_back += 1
        print(f"{kind}: {len(chars)} characters back, {agreeing_back} as Python writes them too")
        print(f"{kind}: {len(every)} codes; {agreeing} where Python and iconv agree, "
              f"{parting} where they part (held to iconv)")
        if agreeing < (7000 if kind == "gb" else 13000):
            failures.append(f"{kind}: only {agreeing} codes compared with both peers")
    for line in failures[:40]:
        print(line)
    if failures:
        sys.exit(f"{len(failures)} differences")


if __name__ == "__main__":
    main()
