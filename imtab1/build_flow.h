// IMTAB1's whole run: builds a type I input dictionary from a
// character-type table and names it in the registry _user1.dat. Usage:
// IMTAB1 infile outfile. The order of the rows is the caller's, so that the
// benchmark runs the same program with the quadratic exchange procedure.
#pragma once

#include <vector>

#include "table_reader.h"

namespace imtab1 {

// Puts the rows in the exchange procedure's order.
using SortRows = void (*)(std::vector<BUF>& rows);

// Runs the program on its arguments: returns the exit code of the success
// and of the usage text; an error ends the run itself (zt::end_program).
int run(int argc, char** argv, SortRows sort_rows);

}  // namespace imtab1
