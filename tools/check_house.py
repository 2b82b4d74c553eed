#!/usr/bin/env python3
"""The house rules, checked against the code: which folder may include from
which (docs/DESIGN.md, "The house"), where the processor's
instructions and the compiler's own spellings may stand, where a program
may end itself, and which files include the operating system's own headers.
Prints every breach and exits 1 when there is one.

    tools/check_house.py [ROOT]     the tree at ROOT (the repository by default)
    tools/check_house.py --self-test

Every C++ file tracked by git is read. An include names the tracked file its
path ends with (the including file's own folder first); one that names no
tracked file is a system header and is passed over, unless it is quoted.
"""
import os
import re
import subprocess
import sys
import tempfile

PROGRAMS = ("xlate", "imtab1", "imtab2", "install")

# Including folder -> the folders (or single files) it may include from.
# "{P}" stands for each program folder in turn.
HOUSE = {
    "common": ["common", "common/os"],
    # The operating system's calls, one header per concern.
    "common/os": ["common/os"],
    "common/testing": ["common", "common/testing"],
    "common/tests": ["common", "common/os", "common/testing"],
    "common/fuzz": ["common"],
    "{P}": ["{P}", "common"],
    # A program's references and test helpers: for its tests, fuzz targets and
    # benchmarks, never for the program itself.
    "{P}/reference": ["{P}", "{P}/reference", "common"],
    "{P}/testing": ["{P}", "{P}/reference", "{P}/testing", "common"],
    "{P}/bench": ["{P}", "{P}/reference", "common"],
    "{P}/tests": ["{P}", "{P}/reference", "{P}/testing", "{P}/tests", "common", "common/testing"],
    "{P}/fuzz": ["{P}", "{P}/reference", "{P}/testing", "{P}/fuzz", "common"],
    # The table's generator gives the answers XLATE's own lookups give.
    "tools/gen_gb2big": ["tools/gen_gb2big", "common", "xlate/g2b_code.h"],
    "tools/gen_gb2big/tests": ["tools/gen_gb2big", "common", "common/testing", "xlate/g2b_code.h"],
}

# XLATE's own floors, each on those below it: the processor seam (simd/), the
# pump and the cutter's piece maker (engine/), the conversions and the flow;
# beside them the references and the test helpers, which no product file
# includes.
XLATE_FLOORS = ["xlate", "xlate/simd", "xlate/engine", "common", "common/os"]
XLATE_HOUSE = {
    "xlate/simd": ["xlate/simd", "common"],
    "xlate/engine": ["xlate/engine", "common", "common/os"],
    "xlate": XLATE_FLOORS,
    "xlate/bench": XLATE_FLOORS + ["xlate/reference"],
    "xlate/reference": XLATE_FLOORS + ["xlate/reference"],
    "xlate/testing": XLATE_FLOORS + ["xlate/reference", "xlate/testing"],
    "xlate/tests": XLATE_FLOORS + ["xlate/reference", "xlate/testing", "xlate/tests",
                                   "common/testing"],
    "xlate/fuzz": XLATE_FLOORS + ["xlate/reference", "xlate/testing", "xlate/fuzz"],
}

# The only files of the programs and common/ that end a program themselves:
# the suite's way out, the installer's break request (a signal handler, which
# must leave with _exit; on Windows a console control handler) and Windows'
# cleanup handler, which ends the program as an unhandled Ctrl-C does.
WAYS_OUT = {"common/program_end.cpp", "install/break_request_posix.cpp",
            "install/break_request_win32.cpp", "common/cleanup_win32.cpp"}
# The operating system's own headers: only a system's implementation file
# (NAME_posix.cpp, NAME_linux.cpp, ...) of the programs and common/ includes
# one, so that another system is one more such file and no caller changes.
SYSTEM_HEADER = re.compile(r"^(?:sys/.*|unistd\.h|fcntl\.h|signal\.h|pthread\.h|sched\.h|termios\.h"
                           r"|poll\.h|langinfo\.h|dirent\.h|pty\.h|pwd\.h|dlfcn\.h|windows\.h)$")
SYSTEM_FILE = re.compile(r"_(?:posix|linux|win32)\.(?:cpp|h)$")
# A system's own header of common/ (files_posix.h: what that system's files
# share) is included only by that system's files, so that the portable files
# and the other systems' files never lean on it. Linux is a POSIX system.
SYSTEM_OF = re.compile(r"_(posix|linux|win32)\.(?:cpp|h)$")
SYSTEMS_INCLUDING = {"posix": ("posix", "linux"), "linux": ("linux",), "win32": ("win32",)}
# The processor's instructions are used only in the processor seam, and the
# compiler's own spellings only in its portability header.
PROCESSOR_SEAM = "xlate/simd"
INTRINSICS = re.compile(r"^(?:\w*intrin\.h|arm_neon\.h|arm_sve\.h)$")
PORTABILITY = "xlate/simd/portability.h"
COMPILER_SPELLING = re.compile(r"__attribute__|__builtin_|\[\[gnu::|__restrict|__declspec")
EXIT_CALL = re.compile(r"\b(?:std::)?(?:exit|_exit|_Exit|quick_exit|ExitProcess|TerminateProcess)"
                       r"\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CPP = re.compile(r"\.(?:cpp|h|cc|hh|hpp|cxx)$")


def expand(house):
    rules = {}
    for folder, allowed in house.items():
        for program in PROGRAMS if "{P}" in folder else [None]:
            key = folder.replace("{P}", program or "")
            rules[key] = [a.replace("{P}", program or "") for a in allowed]
    return rules


RULES = expand(HOUSE)
RULES.update(XLATE_HOUSE)


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True,
                         check=True).stdout
    return sorted(f for f in out.splitlines() if CPP.search(f))


def resolve(name, including, files):
    """The tracked file an include names, or None."""
    own = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if own in files:
        return own
    matches = [f for f in files if f == name or f.endswith("/" + name)]
    return matches[0] if len(matches) == 1 else (matches or None)


def may_include(folder, target):
    allowed = RULES.get(folder)
    return allowed is not None and (os.path.dirname(target) in allowed or target in allowed)


def code_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            yield number, line.split("//", 1)[0]


def is_test_file(path):
    """Tests, fuzz targets, test helpers and tools: not held to the system rules."""
    top = path.split("/", 1)[0]
    return ("/tests/" in path or "/fuzz/" in path or path.startswith("common/testing/")
            or top not in PROGRAMS + ("common",))


def includes_its_system(path, target):
    """Whether a file may include the target as far as systems go: a system's
    header only from that system's files."""
    header = SYSTEM_OF.search(target)
    if not header or not target.endswith(".h"):
        return True
    own = SYSTEM_OF.search(path)
    return own is not None and own.group(1) in SYSTEMS_INCLUDING[header.group(1)]


def breaches(root):
    files = tracked_files(root)
    known = set(files)
    found = []
    for path in files:
        folder = os.path.dirname(path)
        if folder not in RULES:
            found.append(f"{path}: a C++ file in {folder or 'the top folder'}, "
                         "which the house does not describe")
            continue
        for number, line in code_lines(os.path.join(root, path)):
            m = INCLUDE.match(line)
            if m:
                target = resolve(m.group(2), path, known)
                if isinstance(target, list):
                    found.append(f"{path}:{number}: {m.group(2)} is ambiguous: {' '.join(target)}")
                elif target is None and m.group(1) == '"':
                    found.append(f"{path}:{number}: {m.group(2)} names no file of the tree")
                elif target is not None and not may_include(folder, target):
                    found.append(f"{path}:{number}: {folder}/ may not include {target}")
                elif INTRINSICS.match(m.group(2)) and folder != PROCESSOR_SEAM:
                    found.append(f"{path}:{number}: {m.group(2)} outside {PROCESSOR_SEAM}/")
                elif (isinstance(target, str) and not is_test_file(path)
                      and not includes_its_system(path, target)):
                    found.append(f"{path}:{number}: {target} is a system's own header; only "
                                 "that system's files may include it")
            if path != PORTABILITY and COMPILER_SPELLING.search(line):
                found.append(f"{path}:{number}: a compiler's own spelling; "
                             f"name it in {PORTABILITY}")
            quiet = is_test_file(path)
            if (m and m.group(1) == "<" and SYSTEM_HEADER.match(m.group(2)) and not quiet
                    and "/bench/" not in path and not SYSTEM_FILE.search(path)):
                found.append(f"{path}:{number}: <{m.group(2)}> is the system's own; only a "
                             "system's file (NAME_posix.cpp, NAME_linux.cpp) may include it")
            if not quiet and path not in WAYS_OUT and EXIT_CALL.search(line):
                found.append(f"{path}:{number}: ends the program itself; "
                             "report instead, and let the flow call zt::end_program")
    return found


def self_test():
    """A small tree with one allowed and one refused case of each rule."""
    tree = {
        "common/a.h": "",
        "common/a.cpp": '#include "a.h"\n#include <string>\n',
        "common/bad.cpp": '#include "x.h"\n',                       # common/ includes a program
        "common/program_end.cpp": "void f() { std::exit(1); }\n",
        "common/testing/t.h": '#include "a.h"\n',
        "xlate/x.h": '#include "a.h"\n',
        "xlate/reference/r.h": '#include "x.h"\n',
        "xlate/simd/s.h": '#include "x.h"\n',                       # the seam includes a coder
        "xlate/y.cpp": '#include "r.h"\n#include "s.h"\n',           # a coder includes a reference
        "xlate/simd/sse.cpp": "#include <emmintrin.h>\n",
        "xlate/v.cpp": "#include <immintrin.h>\n[[gnu::cold]] void v();\n",  # outside the seams
        "xlate/coder.cpp": "// std::exit( in a comment\nvoid g() { exit(2); }\n",  # exits
        "common/end_win32.cpp": "void e() { TerminateProcess(self, 1); }\n",  # and so
        "xlate/tests/x_test.cpp": '#include "x.h"\n#include "testing/t.h"\n'
                                  "void h() { std::exit(0); }\n",
        "imtab1/i.cpp": '#include "x.h"\n',                          # one program includes another
        "bench/b.cpp": "",                                           # no C++ in bench/
        "tools/gen_gb2big/g.cpp": '#include "x.h"\n',                # only g2b_code.h of xlate
        "install/missing.cpp": '#include "nowhere.h"\n',
        "common/os.h": "#include <signal.h>\n",                      # a system header in a header
        "common/os.cpp": "#include <cstdio>\n#include <sys/stat.h>\n",  # and in a portable file
        "common/os_posix.cpp": "#include <unistd.h>\n#include <sys/stat.h>\n",
        "common/os_linux.cpp": "#include <fcntl.h>\n#include \"os_posix.h\"\n",
        "common/os_posix.h": "#include <sys/stat.h>\n",
        "common/os_win32.h": "",
        "common/os_win32.cpp": '#include "os_win32.h"\n#include "os_posix.h"\n',  # another system's
        "common/portable.cpp": '#include "os_posix.h"\n',            # a system's in a portable file
        "common/tests/os_test.cpp": '#include "os_posix.h"\n',
        "imtab2/t.cpp": "#include <termios.h>\n",                    # a program's own file
        "imtab2/tests/t_test.cpp": "#include <unistd.h>\n",
        "xlate/bench/b.cpp": "#include <pthread.h>\n",
        "common/testing/run.cpp": "#include <sys/wait.h>\n",
    }
    expected = sorted([
        "bench/b.cpp: a C++ file in bench, which the house does not describe",
        "common/bad.cpp:1: common/ may not include xlate/x.h",
        "common/os.cpp:2: <sys/stat.h> is the system's own; only a system's file "
        "(NAME_posix.cpp, NAME_linux.cpp) may include it",
        "common/os.h:1: <signal.h> is the system's own; only a system's file "
        "(NAME_posix.cpp, NAME_linux.cpp) may include it",
        "imtab2/t.cpp:1: <termios.h> is the system's own; only a system's file "
        "(NAME_posix.cpp, NAME_linux.cpp) may include it",
        "imtab1/i.cpp:1: imtab1/ may not include xlate/x.h",
        "common/os_win32.cpp:2: common/os_posix.h is a system's own header; only that "
        "system's files may include it",
        "common/portable.cpp:1: common/os_posix.h is a system's own header; only that "
        "system's files may include it",
        "install/missing.cpp:1: nowhere.h names no file of the tree",
        "tools/gen_gb2big/g.cpp:1: tools/gen_gb2big/ may not include xlate/x.h",
        "xlate/simd/s.h:1: xlate/simd/ may not include xlate/x.h",
        "xlate/y.cpp:1: xlate/ may not include xlate/reference/r.h",
        "xlate/v.cpp:1: immintrin.h outside xlate/simd/",
        "xlate/v.cpp:2: a compiler's own spelling; name it in xlate/simd/portability.h",
        "xlate/coder.cpp:2: ends the program itself; report instead, and let the flow call "
        "zt::end_program",
        "common/end_win32.cpp:1: ends the program itself; report instead, and let the flow call "
        "zt::end_program",
    ])
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        subprocess.run(["git", "-C", root, "init", "-q"], check=True)
        subprocess.run(["git", "-C", root, "add", "."], check=True)
        got = sorted(breaches(root))
    if got != expected:
        print("check_house self-test failed:\n  got:\n    " + "\n    ".join(got) +
              "\n  expected:\n    " + "\n    ".join(expected))
        return 1
    print("check_house self-test: passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = breaches(os.path.normpath(root))
    for line in found:
        print(line)
    print(f"check_house: {len(found)} breach(es) of the house rules" if found
          else "check_house: the includes keep to the house")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
