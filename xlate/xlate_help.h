// XLATE's --help text and version.
#pragma once

#include "command_line.h"

namespace xlate {

// Holds the program's name, version and whole help text as one compile-time constant, shared by
// every source file that includes it. The values are matched by position: adjacent string literals
// join into a single text, so a comma added after an inner line would end the help early and shift
// what follows. Each line therefore carries its own \n, and a doubled backslash prints as one:
// '1\\n' appears as '1\n', ready to paste into a shell. The text describes two forms, the menu and
// the options, each with its own exit status list. In the second printf example, y answers the
// overwrite question before 0 picks the menu entry.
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
    "Exit status: 0 converted or cut, 1 any error or refusal, 2 after the usage text.\n"
    "\n"
    "For scripts and pipes (an option from this list first switches to this form):\n"
    "  XLATE --from KIND --to KIND [OPTION]... [IN [OUT]]\n"
    "  XLATE --from KIND --to KIND [OPTION]... -d DIR FILE...\n"
    "  XLATE -e N [OPTION]... [IN [OUT]]      the menu's entry N (4: IN OUT, as the menu)\n"
    "  XLATE --cut [-n] IN STEM               the pieces STEM.1, STEM.2, ...\n"
    "KIND: hz, gb, big5, utf-8, or ztx (a document; input only). IN or OUT missing or\n"
    "\"-\": standard input or output. Standard output gets the data alone; messages go\n"
    "to standard error as \"XLATE: NAME: reason\"; no banner, menu or question. An\n"
    "existing OUT is replaced once the conversion is complete. The pairs the menu has\n"
    "give the menu's bytes; a character with no code in the target set becomes its\n"
    "white square (U+FFFD in UTF-8), and a closing line counts them.\n"
    "  -d DIR              convert each FILE into DIR under its own name\n"
    "  -n, --no-clobber    leave an existing OUT alone (exit 1)\n"
    "  -q, --quiet         no closing line\n"
    "  --strict            stop at the first character with no code (its byte offset\n"
    "                      on standard error), exit 1, no output left\n"
    "  --keep-line-ends    BIG5 to GB: keep LF, CR LF and TAB as they are\n"
    "  --soft-breaks       HZ output: break long lines with \"~\" and LF, which HZ\n"
    "                      readers drop (GB to HZ to GB gives the text back)\n"
    "  cat a.hz | XLATE --from hz --to utf-8 | less\n"
    "  XLATE --from utf-8 --to big5 --strict notes.txt notes.b5\n"
    "Exit status: 0 done, 1 any failure (of any file), 2 a wrong command line.\n",
    "XLATE"};

}  // namespace xlate
