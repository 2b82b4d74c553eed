// The quadratic exchange procedure, written plainly over C strings: the
// reference that exchange_sort must equal, and the sort of the benchmark's
// comparison build.
#pragma once

#include <vector>

#include "table_reader.h"

namespace imtab1 {

void literal_exchange_sort(BUF** rows, int nTotal);

// The rows in the order the literal procedure leaves them.
std::vector<BUF> literal_sorted(std::vector<BUF> rows);

}  // namespace imtab1
