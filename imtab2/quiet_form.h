// IMTAB2 for scripts: "IMTAB2 -q TABLE DICTIONARY" writes the same dictionary
// and registry line as the interactive form, with no banner, no pause and no
// progress dots; a message goes to standard error as "IMTAB2: NAME: reason"
// (with the table's line number for a line too long). TABLE "-" is standard
// input.
#pragma once

namespace imtab2 {

// Returns the exit code: 0 built, 1 any error, 2 a wrong command line.
int run_quiet(int argc, char** argv);

}  // namespace imtab2
