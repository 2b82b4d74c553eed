// IMTAB1's --help text and version.
#pragma once

#include "command_line.h"

namespace imtab1 {

// Supplies the name, version and usage text that main hands to zt::answer_help_or_version before
// it chooses between the quiet and the interactive form. The adjacent literals join into one
// string, so a line of text ends only where a \n is written. The limit of 8 characters repeats
// kIndexLength by hand, so the two change together.
inline constexpr zt::ProgramInfo kProgramInfo{
    "IMTAB1", "1.2",
    "Usage: IMTAB1 TABLE DICTIONARY\n"
    "Builds a type I (character) input dictionary of the word processor from a\n"
    "character table in GB or BIG5 (rows of an index of 1 to 8 keyboard\n"
    "characters, a space and one Chinese character), and records it in\n"
    "_user1.dat in the current folder.\n"
    "\n"
    "The program first waits for one key; from a script, one line is the key:\n"
    "  printf '\\n' | IMTAB1 WUBI.GB WUBI.DIC\n"
    "DICTIONARY and _user1.dat are each replaced only when complete.\n"
    "\n"
    "Exit status: 0 built, 1 any error, 2 after the usage text.\n"
    "\n"
    "For scripts: IMTAB1 -q TABLE DICTIONARY builds the same files with no banner,\n"
    "no pause and no progress lines; a message goes to standard error as\n"
    "\"IMTAB1: NAME: reason\" (\"line N: ...\" for a bad row). TABLE \"-\" is\n"
    "standard input. Exit status: 0 built, 1 any error, 2 a wrong command line.\n",
    "IMTAB1"};

}  // namespace imtab1
