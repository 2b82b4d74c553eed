// IMTAB2's --help text and version.
#pragma once

#include "command_line.h"

namespace imtab2 {

// The limits are plain text here, so a change to kMaxTableSize must be repeated by hand. "In table
// order" holds because convert_table appends records as it meets the lines and does not sort. main
// answers this request before it looks for -q or shows the banner, so no key is needed to read it.
inline constexpr zt::ProgramInfo kProgramInfo{
    "IMTAB2", "1.2",
    "Usage: IMTAB2 TABLE DICTIONARY\n"
    "Builds a type II (phrase) input dictionary of the word processor from a\n"
    "BIG5 phrase table of at most 131070 bytes (lines of an index, a space and\n"
    "phrases separated by single spaces), in table order, and records it in\n"
    "_user2.dat in the current folder.\n"
    "\n"
    "The program first waits for one key; from a script, one line is the key:\n"
    "  echo | IMTAB2 JPINYIN.B5 ZTXJP.DIC\n"
    "DICTIONARY and _user2.dat are each replaced only when complete.\n"
    "\n"
    "Exit status: 0 built, 1 any error, 2 after the usage text.\n"
    "\n"
    "For scripts: IMTAB2 -q TABLE DICTIONARY builds the same files with no banner,\n"
    "no pause and no progress lines; a message goes to standard error as\n"
    "\"IMTAB2: NAME: reason\" (\"line N: ...\" for a line too long). TABLE \"-\" is\n"
    "standard input. Exit status: 0 built, 1 any error, 2 a wrong command line.\n",
    "IMTAB2"};

}  // namespace imtab2
