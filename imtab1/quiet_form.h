// IMTAB1 for scripts: "IMTAB1 -q TABLE DICTIONARY" builds the same dictionary
// and registry line as the interactive form, with no banner, no pause and no
// progress lines; a message goes to standard error as "IMTAB1: NAME: reason"
// (with the table's line number for a bad row). TABLE "-" is standard input.
#pragma once

#include "build_flow.h"

namespace imtab1 {

// Returns the exit code: 0 built, 1 any error, 2 a wrong command line.
int run_quiet(int argc, char** argv, SortRows sort_rows);

}  // namespace imtab1
