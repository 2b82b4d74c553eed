#!/usr/bin/env python3
"""Runs the Windows programs under Wine and the Linux build's programs on the
same files and answers, and compares what each left byte for byte: the exit
code, standard output and error, and every file of the folder it ran in.

    tools/compare_windows.py LINUX-BIN WINDOWS-BIN [--wine PATH] [--jobs N]

The runs: every menu entry of XLATE (0-4, the cut too) on every sample file
of the repository and on larger generated GB, BIG5, HZ and ZTX texts, to a
new output and over an existing one answered y and n; XLATE's command-line
form for every pair of kinds, from files and through pipes; IMTAB1 and
IMTAB2 on their samples and on generated tables, twice in one folder (the
second run replaces the first one's dictionary and registry) and in their -q
forms; the installer's plain mode for supported and unsupported adapters,
answered y and n, over an old settings file. A case's runs share one folder,
one after the other; in the cases of runs at the same time (each builder and
XLATE writing one output four times at once) they start together. Exits 1
naming each case that differs.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import re
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# A run still going after this long is stopped and counts as a difference.
TIMEOUT_SECONDS = 60


# --- the texts -------------------------------------------------------------

def gb_text(rng, size):
    """GB 2312 text with ASCII, tildes, backslashes, CR LF and LF line ends."""
    out = bytearray()
    line = 0
    while len(out) < size:
        for _ in range(rng.randrange(0, 60)):
            r = rng.random()
            if r < 0.6:
                out += bytes([rng.randrange(0xB0, 0xF8), rng.randrange(0xA1, 0xFF)])
            elif r < 0.65:
                out += bytes([0xA1, rng.randrange(0xA1, 0xFF)])  # punctuation
            elif r < 0.7:
                out += b"~"
            else:
                out += bytes([rng.randrange(0x20, 0x7F)])
        out += b"\r\n" if line % 3 else b"\n"
        line += 1
    return bytes(out)


def big5_text(rng, size):
    out = bytearray()
    while len(out) < size:
        for _ in range(rng.randrange(0, 40)):
            if rng.random() < 0.7:
                trail = rng.choice([rng.randrange(0x40, 0x7F), rng.randrange(0xA1, 0xFF)])
                out += bytes([rng.randrange(0xA4, 0xFA), trail])
            else:
                out += bytes([rng.randrange(0x20, 0x7F)])
        out += b"\r\n"
    return bytes(out)


def hz_text(rng, size):
    """HZ with runs of GB codes, "~~", soft line ends and stray escapes."""
    out = bytearray()
    while len(out) < size:
        out += b"plain ~~ text "
        out += b"~{" + bytes(rng.choice([rng.randrange(0x30, 0x78), rng.randrange(0x21, 0x7F)])
                             for _ in range(2 * rng.randrange(1, 30))) + b"~}"
        out += rng.choice([b"\n", b"\r\n", b"~\n", b"~x", b" "])
    return bytes(out)


def ztx_document(rng, size):
    """A ZTX document: "YZTX", the rest of its 40-byte head, then GB text
    where a backslash is a character of its own."""
    body = bytearray(gb_text(rng, size))
    for _ in range(size // 50):
        body.insert(rng.randrange(len(body)), 0x5C)
    return b"YZTX3.00" + bytes(32) + bytes(body)


def char_table(rng, rows, big5):
    out = bytearray()
    for _ in range(rows):
        index = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz;,.") for _ in range(rng.randrange(1, 9)))
        if big5:
            code = bytes([rng.randrange(0xA4, 0xFA), rng.randrange(0xA1, 0xFF)])
        else:
            code = bytes([rng.randrange(0xB0, 0xF8), rng.randrange(0xA1, 0xFF)])
        out += index + b" " + code + (b"\r\n" if rng.random() < 0.5 else b"\n")
    return bytes(out)


def phrase_table(rng, size):
    out = bytearray()
    while len(out) < size:
        index = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(1, 12)))
        phrases = []
        for _ in range(rng.randrange(1, 5)):
            phrases.append(b"".join(bytes([rng.randrange(0xA4, 0xFA), rng.randrange(0xA1, 0xFF)])
                                    for _ in range(rng.randrange(1, 4))))
        out += index + b" " + b" ".join(phrases) + b"\r\n"
    return bytes(out)


def inputs():
    """The files the runs read: the repository's samples, then generated ones."""
    files = {}
    for folder in ("xlate/samples", "imtab1/samples", "imtab2/samples", "install/samples"):
        for path in sorted((ROOT / folder).iterdir()):
            files[path.name] = path.read_bytes()
    rng = random.Random(2027)
    files["big.gb"] = gb_text(rng, 300_000)
    files["big.b5"] = big5_text(rng, 300_000)
    files["big.hz"] = hz_text(rng, 200_000)
    files["big.ztx"] = ztx_document(rng, 200_000)
    files["wide.gb"] = char_table(rng, 16000, big5=False)
    files["wide.b5"] = char_table(rng, 12000, big5=True)
    files["phrases.b5"] = phrase_table(rng, 120_000)
    files["toolong.b5"] = phrase_table(rng, 140_000)
    return files


# --- the cases -------------------------------------------------------------

class Case:
    """Runs in one folder, one after the other: (program, args, stdin, env).
    names: how the arguments holding "/" are spelled on Windows: as they are,
    "backslash" (each "/" a "\\") or "drive" (the whole path from the drive
    letter, as the Linux run has it from "/"); what the programs print is
    compared with the names spelled back."""

    def __init__(self, name, files, runs, names=None, together=False):
        self.name, self.files, self.runs, self.names = name, files, runs, names
        # together: the runs start at once, in the same folder; each one's
        # code and output are compared in sorted order, then the folder.
        self.together = together

    def spelled(self, arg, folder, windows):
        if "/" not in arg or self.names is None:
            return arg
        if self.names == "drive":
            full = str(folder / arg)
            return "Z:" + full.replace("/", "\\") if windows else full
        return arg.replace("/", "\\") if windows else arg


def xlate_cases(files):
    texts = ["news.gb", "spring.gb", "letter.ztx", "pinyin.gb", "pinyin.b5", "PHRASES.B5",
             "old_ZTV.INI", "big.gb", "big.b5", "big.hz", "big.ztx"]
    cases = []
    for text in texts:
        given = {text: files[text]}
        old = {"out.txt": b"old output\r\n", "out.1": b"old piece 1\n", "out.9": b"old piece 9\n"}
        for entry in range(5):
            cases.append(Case(f"XLATE {text} entry {entry}", given,
                              [("XLATE", [text, "out.txt"], f"{entry}\n", {})]))
            answers = "y\n4\ny\n" if entry == 4 else f"y\n{entry}\n"
            cases.append(Case(f"XLATE {text} entry {entry} over old files answered y", {**given, **old},
                              [("XLATE", [text, "out.txt"], answers, {})]))
        cases.append(Case(f"XLATE {text} over an old output answered n", {**given, **old},
                          [("XLATE", [text, "out.txt"], "n\n", {})]))
        cases.append(Case(f"XLATE {text} cut over old pieces answered n", {**given, "out.2": b"old\n"},
                          [("XLATE", [text, "out.txt"], "4\nn\n", {})]))
    cases.append(Case("XLATE names asked, then the menu", {"news.gb": files["news.gb"]},
                      [("XLATE", [], "news.gb\nnews.gb\nnews.gb\nnews.hz\n1\n", {})]))
    cases.append(Case("XLATE usage", {}, [("XLATE", ["a"], "", {})]))
    for names in ("backslash", "drive"):
        in_sub = {"sub/news.gb": files["news.gb"], "sub/big.gb": files["big.gb"]}
        for entry in (1, 2):
            cases.append(Case(f"XLATE names written {names}, entry {entry}, then over it answered y",
                              in_sub,
                              [("XLATE", ["sub/news.gb", "sub/out.txt"], f"{entry}\n", {}),
                               ("XLATE", ["sub/news.gb", "sub/out.txt"], f"y\n{entry}\n", {})],
                              names))
        cases.append(Case(f"XLATE the same file, names written {names}", in_sub,
                          [("XLATE", ["sub/news.gb", "sub/../sub/news.gb"], "", {})], names))
        cases.append(Case(f"XLATE cut, names written {names}", in_sub,
                          [("XLATE", ["sub/big.gb", "sub/part.txt"], "4\n", {}),
                           ("XLATE", ["sub/big.gb", "sub/part.txt"], "y\n4\nn\n", {})], names))

    kinds_in = {"hz": "big.hz", "gb": "big.gb", "big5": "big.b5", "ztx": "big.ztx"}
    for source, text in kinds_in.items():
        for target in ("hz", "gb", "big5", "utf-8"):
            if source == target:
                continue
            given = {text: files[text]}
            cases.append(Case(f"XLATE --from {source} --to {target} files", given,
                              [("XLATE", ["--from", source, "--to", target, text, "out"], "", {})]))
            cases.append(Case(f"XLATE --from {source} --to {target} pipe", {},
                              [("XLATE", ["--from", source, "--to", target], files[text], {})]))
    # UTF-8 back to each, from the GB text's UTF-8 made by the Linux build.
    for target in ("hz", "gb", "big5"):
        cases.append(Case(f"XLATE --from gb --to utf-8, then --from utf-8 --to {target}",
                          {"big.gb": files["big.gb"]},
                          [("XLATE", ["--from", "gb", "--to", "utf-8", "big.gb", "u8"], "", {}),
                           ("XLATE", ["--from", "utf-8", "--to", target, "u8", "out"], "", {})]))
    cases.append(Case("XLATE --cut", {"big.gb": files["big.gb"]},
                      [("XLATE", ["--cut", "big.gb", "part"], "", {})]))
    cases.append(Case("XLATE -e 2 into one output, four runs at once",
                      {"big.gb": files["big.gb"], "out.b5": b"old output\r\n"},
                      [("XLATE", ["-e", "2", "big.gb", "out.b5"], "", {})] * 4, together=True))
    cases.append(Case("XLATE --cut -n over an old piece", {"big.gb": files["big.gb"], "part.2": b"x"},
                      [("XLATE", ["--cut", "-n", "big.gb", "part"], "", {})]))
    return cases


def builder_cases(files):
    cases = []
    for program, tables in (("IMTAB1", ["pinyin.gb", "pinyin.b5", "wide.gb", "wide.b5", "news.gb"]),
                            ("IMTAB2", ["PHRASES.B5", "phrases.b5", "toolong.b5", "news.gb"])):
        for table in tables:
            given = {table: files[table]}
            cases.append(Case(f"{program} {table}, twice", given,
                              [(program, [table, "D.DIC"], "\n", {}),
                               (program, [table, "D.DIC"], "\n", {}),
                               (program, [table, "E.DIC"], "\n", {})]))
            cases.append(Case(f"{program} -q {table}", given,
                              [(program, ["-q", table, "D.DIC"], "", {})]))
        cases.append(Case(f"{program} {tables[0]}, four runs at once", {tables[0]: files[tables[0]]},
                          [(program, [tables[0], "D.DIC"], "\n", {})] * 4, together=True))
        cases.append(Case(f"{program} usage", {}, [(program, ["x"], "\n", {})]))
        cases.append(Case(f"{program} missing table", {}, [(program, ["none", "D.DIC"], "\n", {})]))
        cases.append(Case(f"{program} the table as the dictionary", {tables[0]: files[tables[0]]},
                          [(program, [tables[0], tables[0]], "\n", {})]))
    return cases


def installer_cases(files):
    old = {"_ZTV.INI": files["old_ZTV.INI"]}
    cases = []
    for video in (None, "9,2", "3,1", "6,0", "none", "7,0", "9,0", "1,0"):
        env = {} if video is None else {"ZTV_VIDEO": video}
        for answer in ("y", "n"):
            cases.append(Case(f"install ZTV_VIDEO={video} answered {answer}", {},
                              [("install", [], f"{answer}\n\n\n", env)]))
        cases.append(Case(f"install ZTV_VIDEO={video} over an old settings file", old,
                          [("install", [], "y\n\n\n", env)]))
    cases.append(Case("install with end of input", {}, [("install", [], "", {})]))
    return cases


# --- running and comparing -------------------------------------------------

def snapshot(folder):
    files = {}
    for path in sorted(folder.rglob("*")):
        name = path.relative_to(folder).as_posix()
        files[name] = None if path.is_dir() else path.read_bytes()
    return files


# The names of the programs' temporaries, ".NAME.XXXXXX".
TEMPORARY = re.compile(r"(^|/)\.[^/]+\.[A-Za-z0-9]{6}$")


def settled(folder, windows):
    """The folder once a run has ended. Under Wine the handles of a program
    that has ended are closed by the wineserver a moment after its process is
    gone, and a temporary opened to be deleted on close goes only then: wait
    (up to 5 seconds) for the temporaries to go before taking them as left."""
    files = snapshot(folder)
    start = time.monotonic()
    waited = False
    while windows and any(TEMPORARY.search(name) for name in files) and time.monotonic() < start + 5:
        waited = True
        time.sleep(0.05)
        files = snapshot(folder)
    if waited and not any(TEMPORARY.search(name) for name in files):
        print(f"note: a temporary went {time.monotonic() - start:.2f} s after its run ended")
    return files


def run_case(case, command_of, scratch, windows):
    folder = Path(tempfile.mkdtemp(dir=scratch))
    try:
        for name, data in case.files.items():
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / name).write_bytes(data)
        if case.together:
            return run_together(case, command_of, folder, windows)
        seen = []
        for program, args, stdin, env in case.runs:
            data = stdin.encode("latin-1") if isinstance(stdin, str) else stdin
            spelled = [case.spelled(arg, folder, windows) for arg in args]
            try:
                done = subprocess.run(command_of(program) + spelled, input=data, cwd=folder,
                                      capture_output=True, env={**os.environ, **env},
                                      timeout=TIMEOUT_SECONDS)
                code, out, err = done.returncode, done.stdout, done.stderr
            except subprocess.TimeoutExpired as stopped:
                code, out, err = "still running", stopped.stdout or b"", stopped.stderr or b""
            # The names as the case writes them, in what the program printed;
            # their folders too, for the names a run makes there (the pieces).
            pairs = set()
            for arg, given in zip(args, spelled):
                pairs.add((given, arg))
                if "/" in arg:
                    cut = max(given.rfind("/"), given.rfind("\\"))
                    pairs.add((given[:cut + 1], arg[:arg.rfind("/") + 1]))
            for given, arg in sorted(pairs, key=lambda pair: -len(pair[0])):
                out = out.replace(given.encode(), arg.encode())
                err = err.replace(given.encode(), arg.encode())
            seen.append((code, out, err, settled(folder, windows)))
        return seen
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_together(case, command_of, folder, windows):
    started = []
    for program, args, stdin, env in case.runs:
        started.append((subprocess.Popen(command_of(program) + args, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder,
                                         env={**os.environ, **env}), stdin.encode("latin-1")))
    ended = []
    for process, data in started:
        try:
            out, err = process.communicate(data, timeout=TIMEOUT_SECONDS)
            ended.append((process.returncode, out, err))
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
            ended.append(("still running", out, err))
    files = settled(folder, windows)
    return [(code, out, err, files) for code, out, err in sorted(ended, key=repr)]


def describe(case, linux, windows):
    """The first difference between two runs' results, in a line."""
    for (lc, lo, le, lf), (wc, wo, we, wf), (program, args, stdin, env), step in zip(
            linux, windows, case.runs, range(1, 100)):
        step = f"run {step} ({' '.join(f'{k}={v}' for k, v in env.items())} {program} " \
               f"{' '.join(args)}, input {stdin[:40]!r})"
        if lc != wc:
            return f"{step}: exit code {lc} on Linux, {wc} on Windows"
        for what, a, b in (("standard output", lo, wo), ("standard error", le, we)):
            if a != b:
                at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                return (f"{step}: {what} differs at byte {at}: Linux {a[at:at + 40]!r}, "
                        f"Windows {b[at:at + 40]!r}")
        if lf.keys() != wf.keys():
            return f"{step}: files {sorted(lf)} on Linux, {sorted(wf)} on Windows"
        for name in lf:
            if lf[name] != wf[name]:
                return f"{step}: {name} differs ({len(lf[name] or b'')} bytes on Linux, " \
                       f"{len(wf[name] or b'')} on Windows)"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("linux_bin", type=Path)
    parser.add_argument("windows_bin", type=Path)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    options = parser.parse_args()
    linux_bin, windows_bin = options.linux_bin.resolve(), options.windows_bin.resolve()
    for program in ("XLATE", "IMTAB1", "IMTAB2", "install"):
        for path in (linux_bin / program, windows_bin / f"{program}.exe"):
            if not path.is_file():
                sys.exit(f"compare_windows: {path} is not there")
    os.environ["WINEDEBUG"] = "-all"

    def linux(program):
        return [str(linux_bin / program)]

    def windows(program):
        return [options.wine, str(windows_bin / f"{program}.exe")]

    files = inputs()
    cases = xlate_cases(files) + builder_cases(files) + installer_cases(files)
    scratch = tempfile.mkdtemp(prefix="zt-compare-")
    failures = []
    try:
        def compare(case):
            return case, describe(case, run_case(case, linux, scratch, False),
                                  run_case(case, windows, scratch, True))

        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for case, difference in pool.map(compare, cases):
                if difference:
                    failures.append(case.name)
                    print(f"DIFFERS  {case.name}: {difference}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    runs = sum(len(case.runs) for case in cases)
    print(f"compare_windows: {len(cases) - len(failures)} of {len(cases)} cases ({runs} runs of "
          f"each build) give the same bytes on Windows as on Linux")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
