#!/usr/bin/env python3
"""Peer check of XLATE's HZ against Python's own 'hz' codec.

Usage: hz_peer_test.py PATH_TO_XLATE

1. GB text -> XLATE entry 1 -> HZ, which Python decodes to the original text
   once XLATE's own line breaks (lone LF; the text's lines end CR LF) are
   taken out. Every HZ line is 7-bit and at most 79 bytes long.
2. Text -> Python's HZ -> XLATE entry 0 -> exactly the GB bytes Python makes.
"""
import os
import subprocess
import sys
import tempfile

PROSE = """\
今天早上下了一场大雨，街上的行人都打着伞匆匆走过。
我们在图书馆里读书，窗外的树叶被风吹得沙沙作响。
这个程序把国标码的文字转换成七位的汉字编码，也能把它还原。
他说：“明天见！”然后就骑着自行车回家了。
数学课上老师讲了三角形的面积公式，同学们认真地做笔记。
Mixed line: 中文 and English ~ tilde ~~ two tildes, 数字１２３ and 123.
春天来了，花园里开满了红色、黄色和白色的花朵，蜜蜂在花丛中飞来飞去，小朋友们在草地上奔跑玩耍，笑声传得很远很远。
"""


def all_gb2312_characters():
    chars = []
    for lead in range(0xA1, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return "".join(chars)


def build_text():
    lines = PROSE.splitlines()
    every = all_gb2312_characters()
    # Long lines of every character, so the encoder must break them.
    lines += [every[i:i + 60] for i in range(0, len(every), 60)]
    lines += ["~", "~{", "a~}b", "中~文", ""]
    return "\r\n".join(lines) + "\r\n"


def xlate(program, folder, infile, outfile, entry):
    result = subprocess.run([program, infile, outfile], input=entry + "\n", cwd=folder,
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        sys.exit(f"XLATE entry {entry} failed ({result.returncode}): {result.stdout}")


def strip_encoder_breaks(text):
    out = []
    for i, c in enumerate(text):
        if c == "\n" and (i == 0 or text[i - 1] != "\r"):
            continue
        out.append(c)
    return "".join(out)


def main():
    program = os.path.abspath(sys.argv[1])
    text = build_text()
    gb = text.encode("gb2312")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "in.gb"), "wb") as f:
            f.write(gb)
        xlate(program, folder, "in.gb", "out.hz", "1")
        with open(os.path.join(folder, "out.hz"), "rb") as f:
            hz = f.read()
        if any(b >= 0x80 for b in hz):
            failures.append("XLATE's HZ holds 8-bit bytes")
        longest = max(len(line) for line in hz.replace(b"\r", b"\n").split(b"\n"))
        if longest > 79:
            failures.append(f"XLATE's HZ has a line of {longest} bytes")
        if hz.count(b"\n") <= gb.count(b"\n"):
            failures.append("XLATE broke no long line")
        decoded = strip_encoder_breaks(hz.decode("hz"))
        if decoded != text:
            failures.append("Python does not read XLATE's HZ as the GB text")

        with open(os.path.join(folder, "python.hz"), "wb") as f:
            f.write(text.encode("hz"))
        xlate(program, folder, "python.hz", "back.gb", "0")
        with open(os.path.join(folder, "back.gb"), "rb") as f:
            back = f.read()
        if back != gb:
            failures.append("XLATE does not read Python's HZ as the GB bytes")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"ok: {len(text)} characters, {len(hz)} bytes of HZ")


main()
