#!/usr/bin/env python3
"""Compares GB2BIG.TAB with OpenCC's own conversion of every character.

For every GB 2312 character, OpenCC (s2t and s2tw) gives a traditional form;
where BIG5 has that form, the table's GB-to-BIG5 answer should be it. For
every BIG5 character, OpenCC (t2s and tw2s) gives a simplified form; where
GB 2312 has it, the table's BIG5-to-GB answer should be it. Prints the counts
and the characters that differ. Needs iconv and opencc (Debian: opencc,
libopencc-data). Takes a minute or two.

    tools/gen_gb2big/compare_with_opencc.py [data/GB2BIG.TAB]
"""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "GB2BIG.TAB")
data = open(path, "rb").read()
words = [data[i] * 256 + data[i + 1] for i in range(0, len(data) - 1, 2)]

# The lookups of a well-formed table: records from marker to marker, the
# first record of a GB code for the forward answer, the first four BIG5 codes
# of each record for the reverse answer, both first in file order.
forward, reverse = {}, {}
i = 0
while i < len(words):
    if words[i] != 0xFFFF:
        i += 1
        continue
    if i + 1 >= len(words) or words[i + 1] == 0xFFFF:
        break
    gb, k, codes = words[i + 1], i + 2, []
    while k < len(words) and words[k] != 0xFFFF:
        codes.append(words[k])
        k += 1
    if codes and gb not in forward:
        forward[gb] = codes[0]
    for code in codes[:4]:
        reverse.setdefault(code, gb)
    i = k


def iconv(data, source, target):
    run = subprocess.run(["iconv", "-f", source, "-t", target], input=data, capture_output=True)
    return run.stdout if run.returncode == 0 else None


def chart(charset, codes):
    valid = [c for c in codes if iconv(bytes([c >> 8, c & 255]), charset, "UTF-8")]
    text = iconv(b"".join(bytes([c >> 8, c & 255, 10]) for c in valid), charset, "UTF-8")
    return valid, text.decode().split("\n")[: len(valid)]


def as_text(codes, charset):
    return iconv(b"".join(bytes([c >> 8, c & 255, 10]) for c in codes), charset, "UTF-8").decode().split("\n")


def opencc(config, lines):
    run = subprocess.run(["opencc", "-c", config], input=("\n".join(lines) + "\n").encode(), capture_output=True)
    return run.stdout.decode().split("\n")[: len(lines)]


def compare(title, codes, chars, answers, substitute, charset_in, target, configs):
    ours = as_text([answers.get(c, substitute) for c in codes], charset_in)
    for config in configs:
        agree, missing, differ = 0, 0, []
        for code, char, theirs, mine in zip(codes, chars, opencc(config, chars), ours):
            if theirs == mine and code in answers:
                agree += 1
            elif iconv(theirs.encode(), "UTF-8", target) is None:
                missing += 1
            else:
                differ.append(f"{code:04X} {char}->{theirs} (table: {mine if code in answers else 'none'})")
        print(f"{title}, opencc -c {config}: {len(codes)} characters, {agree} agree, "
              f"{missing} whose OpenCC form is not in {target}, {len(differ)} differ")
        for line in differ:
            print("   ", line)


gb_grid = [l * 256 + t for l in list(range(0xA1, 0xAA)) + list(range(0xB0, 0xF8)) for t in range(0xA1, 0xFF)]
big5_grid = [l * 256 + t for l in range(0xA1, 0xFA) for t in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))]
gb_codes, gb_chars = chart("GB2312", gb_grid)
compare("GB to BIG5", gb_codes, gb_chars, forward, 0xA1BC, "BIG5", "BIG5", ["s2tw", "s2t"])
big5_codes, big5_chars = chart("BIG5", big5_grid)
compare("BIG5 to GB", big5_codes, big5_chars, reverse, 0xA1F5, "GB2312", "GB2312", ["tw2s", "t2s"])
