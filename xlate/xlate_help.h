// XLATE's --help text and version.
#pragma once

#include "command_line.h"

namespace xlate {

// The tests compare exit codes 0, 1 and 2 with fixed values, so this text has to change along with
// them. In the script examples the backslash is doubled so that the user sees \n, which printf
// turns into a line end. The y comes before the menu number because the overwrite question is
// asked first.
inline constexpr zt::ProgramInfo kProgramInfo{
    "XLATE", "2.0",
    "Usage: XLATE OLDFILE NEWFILE\n"
    "  or:  XLATE                    (asks for both names)\n"
    "Converts a Chinese text file between HZ, GB 2312 and BIG5 text, reads ZTX\n"
    "documents, or cuts a huge file into pieces of less than 65535 bytes.\n"
    "\n"
    "The menu, answered with one line (typed, or from standard input):\n"
    "  0  HZ text to GB\n"
    "  1  GB text or ZTX document to HZ (RFC 1843)\n"
    "  2  GB text or ZTX document to BIG5, through GB2BIG.TAB\n"
    "  3  BIG5 text to GB, through GB2BIG.TAB\n"
    "  4  cut into pieces STEM.1, STEM.2, ... (STEM: NEWFILE without its extension)\n"
    "\n"
    "An existing NEWFILE is replaced only after a yes to \"overwrite it?\" (n or N\n"
    "keeps it). From a script, one answer per line on standard input:\n"
    "  printf '1\\n' | XLATE letter.gb letter.hz\n"
    "  printf 'y\\n0\\n' | XLATE letter.hz letter.gb\n"
    "GB2BIG.TAB is looked for in the current folder first, then in the suite's\n"
    "data folder.\n"
    "\n"
    "Exit status: 0 converted or cut, 1 any error or refusal, 2 after the usage text.\n",
    "XLATE"};

}  // namespace xlate
