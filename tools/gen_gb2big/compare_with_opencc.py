#!/usr/bin/env python3
"""Compares GB2BIG.TAB, character by character, with what each public source says.

For every GB 2312 character and every BIG5 character (BIG5's extension block
C6A1-C8FE read as iconv's BIG5-HKSCS reads it), the table's answer is checked
against, in the generator's order:
  - OpenCC's own conversion (opencc -c s2tw and s2t; tw2s and t2s): where the
    other chart has OpenCC's form, the answer should be it;
  - iconv: the same character in the other chart;
  - Unihan's variant fields (Unihan_Variants.txt): a variant of the character,
    a variant of OpenCC's form, or OpenCC's form of a variant;
  - UnicodeData.txt's presentation forms: another form of the same character
    (<small>, <vertical>, <wide>, <narrow>);
  - the generator's short list of near-equivalent marks and box pieces, which
    no public file holds: those are only counted, as the dump names them.
Prints, for each direction, the counts of answers by the first source that
supports them, the characters where OpenCC has a form in the other chart and
the table differs, the answers no source supports, and the white squares for
which some source names a counterpart. Needs iconv (glibc), opencc (Debian:
opencc, libopencc-data) and unicode-data. Takes a few seconds.

    tools/gen_gb2big/compare_with_opencc.py [data/GB2BIG.TAB [data/GB2BIG.txt]]

With --agreement, it measures instead how often the table's answer is the
character OpenCC's phrase-level conversion gives (s2tw for GB to BIG5, tw2s
for BIG5 to GB) in real text, hanzi by hanzi, beside the best that any single
answer per character could reach on that text, and lists the characters
where the table's answer is not that best one:

    tools/gen_gb2big/compare_with_opencc.py --agreement TEXT.gb TEXT.big5 [data/GB2BIG.TAB]
"""
import bz2
import ctypes
import ctypes.util
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
agreement = sys.argv[1:2] == ["--agreement"]
texts, args = (sys.argv[2:4], sys.argv[4:]) if agreement else ([], sys.argv[1:])
if agreement and len(texts) != 2:
    sys.exit("usage: compare_with_opencc.py --agreement TEXT.gb TEXT.big5 [GB2BIG.TAB]")
path = args[0] if args else os.path.join(root, "data", "GB2BIG.TAB")
dump_path = args[1] if len(args) > 1 else os.path.join(os.path.dirname(path), "GB2BIG.txt")
ucd = os.environ.get("UNICODE_DATA_DIR", "/usr/share/unicode")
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

# glibc's iconv, one character at a time.
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
FAILED = ctypes.c_size_t(-1).value


def converter(target, source):
    cd = libc.iconv_open(target.encode(), source.encode())
    if cd is None or cd == FAILED:
        sys.exit(f"iconv does not know {source} or {target}")

    def convert(text):
        libc.iconv(cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(text, len(text))
        outbuf = ctypes.create_string_buffer(32)
        inp, outp = ctypes.c_char_p(ctypes.addressof(inbuf)), ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft, outleft = ctypes.c_size_t(len(text)), ctypes.c_size_t(32)
        args = [ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft)]
        if libc.iconv(cd, *args) == FAILED or inleft.value:
            return None
        if libc.iconv(cd, None, None, ctypes.byref(outp), ctypes.byref(outleft)) == FAILED:
            return None
        return outbuf.raw[: 32 - outleft.value]

    return convert


def chart(charset, codes, extension=None):
    """Code to character, and character to code, as iconv reads and writes them."""
    decode, encode = converter("UTF-8", charset), converter(charset, "UTF-8")
    ext_decode = converter("UTF-8", extension) if extension else None
    to_char, to_code = {}, {}
    for code in codes:
        two = bytes([code >> 8, code & 255])
        text = decode(two)
        if text is None:
            continue
        char = text.decode()
        if ext_decode and 0xC6A1 <= code <= 0xC8FE:
            ext = ext_decode(two)
            if ext is not None and len(ext.decode()) == 1:
                char = ext.decode()
        if len(char) == 1:
            to_char[code] = char
    for code, char in sorted(to_char.items()):
        back = encode(char.encode())
        if char not in to_code:
            to_code[char] = code if back is None or len(back) != 2 else back[0] * 256 + back[1]
    return to_char, to_code


def opencc(config, chars):
    run = subprocess.run(["opencc", "-c", config], input=("\n".join(chars) + "\n").encode(),
                         capture_output=True, check=True)
    return dict(zip(chars, run.stdout.decode().split("\n")))


def unihan_variants():
    name = os.path.join(ucd, "Unihan_Variants.txt")
    text = open(name, encoding="utf-8").read() if os.path.exists(name) else \
        bz2.open(name + ".bz2", "rt", encoding="utf-8").read()
    fields = ("kSimplifiedVariant", "kTraditionalVariant", "kZVariant", "kSemanticVariant",
              "kSpecializedSemanticVariant")
    variants = {}
    for line in text.split("\n"):
        parts = line.split("\t")
        if len(parts) == 3 and parts[1] in fields:
            key = chr(int(parts[0][2:], 16))
            for value in parts[2].split(" "):
                variants.setdefault(key, set()).add(chr(int(value.split("<")[0][2:], 16)))
    return variants


def presentation_bases():
    base = {}
    for line in open(os.path.join(ucd, "UnicodeData.txt"), encoding="utf-8"):
        fields = line.split(";")
        decomposition = fields[5].split(" ")
        if len(decomposition) == 2 and decomposition[0] in ("<small>", "<vertical>", "<wide>", "<narrow>"):
            base[chr(int(fields[0], 16))] = chr(int(decomposition[1], 16))
    return base


def listed_sources():
    """The dump's source column, for the marks the generator lists itself."""
    sources = {}
    if os.path.exists(dump_path):
        for line in open(dump_path, encoding="utf-8"):
            parts = line.split()
            if line.startswith(("GB>BIG5", "BIG5>GB")) and len(parts) >= 6:
                sources[(parts[0], int(parts[1], 16))] = parts[5]
    return sources


def compare(title, direction, codes_chars, answers, target, configs, variants, base, listed):
    to_char, to_code = target
    chars = [c for _, c in codes_chars]
    theirs = {config: opencc(config, chars) for config in configs}
    related = sorted({v for c in chars for v in variants.get(c, ())})
    theirs_of_variants = {config: opencc(config, related) for config in configs} if related else {}
    supported, differ, unsupported, missed = {}, [], [], []
    for code, char in codes_chars:
        forms = [theirs[config].get(char, char) for config in configs]
        opencc_in_target = [f for f in forms if f in to_code]
        unihan = set(variants.get(char, ()))
        for f in forms:
            unihan |= variants.get(f, set())
        for v in variants.get(char, ()):
            unihan |= {theirs_of_variants[config].get(v, v) for config in configs}
        own_base = base.get(char, char)
        shapes = {c for c in to_code if base.get(c, c) == own_base and c != char}
        candidates = opencc_in_target + [char] * (char in to_code) + \
            [c for c in sorted(unihan) if c in to_code] + sorted(shapes)
        if code not in answers:
            if candidates:
                missed.append(f"{code:04X} {char} (a source names {candidates[0]})")
            continue
        answer = to_char.get(answers[code], "?")
        if answer == char:
            by = "iconv (the same character)"
        elif answer in forms:
            by = "opencc"
        elif answer in unihan:
            by = "unihan"
        elif answer in shapes:
            by = "unicode"
        elif (direction, code) in listed:
            by = "listed"  # the generator's own list (near-mark, same-mark, box)
        else:
            by = "none"
            unsupported.append(f"{code:04X} {char}->{answer}")
        supported[by] = supported.get(by, 0) + 1
        if opencc_in_target and answer != opencc_in_target[0] and answer not in opencc_in_target:
            differ.append(f"{code:04X} {char}->{opencc_in_target[0]} (table: {answer})")
    print(f"{title}: {len(codes_chars)} characters, {sum(supported.values())} mapped; by source: "
          + ", ".join(f"{k} {v}" for k, v in sorted(supported.items())))
    for heading, lines in (("OpenCC's form is in the other chart and the table differs", differ),
                           ("no source supports the answer", unsupported),
                           ("a white square for which a source names a counterpart", missed)):
        print(f"  {heading}: {len(lines)}")
        for line in lines:
            print("   ", line)


def agree(title, text, config, answers, source, target):
    """The share of hanzi whose answer is OpenCC's character at that place, and
    the best share one answer per character could reach (a character OpenCC
    writes outside the target chart is no answer any table could give)."""
    to_char, to_code = target
    answer_of = {}
    for code, char in source[0].items():
        if code in answers and answers[code] in to_char:
            answer_of[char] = to_char[answers[code]]
    theirs = subprocess.run(["opencc", "-c", config], input=text.encode(), capture_output=True,
                            check=True).stdout.decode()
    counts, total, agreed = {}, 0, 0
    for ours, reference in zip(text.split("\n"), theirs.split("\n")):
        if len(ours) != len(reference):
            continue  # a conversion that changed the length cannot be compared by place
        for char, right in zip(ours, reference):
            if not "\u4e00" <= char <= "\u9fff":
                continue
            total += 1
            agreed += answer_of.get(char) == right
            if right in to_code:
                counts.setdefault(char, {}).setdefault(right, 0)
                counts[char][right] += 1
    best = sum(max(c.values()) for c in counts.values())
    print(f"{title}: {total} hanzi, the table agrees on {100 * agreed / total:.3f}%, "
          f"the best single answers on {100 * best / total:.3f}% "
          f"(a gap of {100 * (best - agreed) / total:.3f}%)")
    losses = []
    for char, c in counts.items():
        right = max(c, key=c.get)
        if answer_of.get(char) != right:
            losses.append((c[right] - c.get(answer_of.get(char), 0), char, right))
    for lost, char, right in sorted(l for l in losses if l[0] > 0)[::-1][:20]:
        print(f"    {char}: table {answer_of.get(char, '(none)')}, best {right}, {lost} more")


gb_grid = [l * 256 + t for l in list(range(0xA1, 0xAA)) + list(range(0xB0, 0xF8)) for t in range(0xA1, 0xFF)]
big5_grid = [l * 256 + t for l in range(0xA1, 0xFA) for t in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))]
gb = chart("GB2312", gb_grid)
big5 = chart("BIG5", big5_grid, extension="BIG5-HKSCS")
if agreement:
    gb_text = open(texts[0], "rb").read().decode("gb2312", errors="ignore").replace("\r", "")
    big5_text = open(texts[1], "rb").read().decode("big5hkscs", errors="ignore").replace("\r", "")
    agree("GB to BIG5 (s2tw)", gb_text, "s2tw", forward, gb, big5)
    agree("BIG5 to GB (tw2s)", big5_text, "tw2s", reverse, big5, gb)
    sys.exit(0)
variants, base, listed = unihan_variants(), presentation_bases(), listed_sources()
compare("GB to BIG5", "GB>BIG5", sorted(gb[0].items()), forward, big5, ["s2tw", "s2t"],
        variants, base, listed)
compare("BIG5 to GB", "BIG5>GB", sorted(big5[0].items()), reverse, gb, ["tw2s", "t2s"],
        variants, base, listed)
