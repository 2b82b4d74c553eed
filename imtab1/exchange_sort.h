// The order of the rows: ascending index strings, and within one index
// string exactly the order that the quadratic exchange procedure leaves
//   for i in 0 .. n-2: for j in i+1 .. n-1: if row[i] > row[j]: swap
// (see literal_sort.h), computed in O(n log n).
#pragma once

#include <vector>

#include "table_reader.h"

namespace imtab1 {

void exchange_sort(std::vector<BUF>& rows);

// The dots the exchange procedure prints: one for each position 0, 10, 20,
// ... below n - 1.
int sort_dots(std::size_t n);

}  // namespace imtab1
