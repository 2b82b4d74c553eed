/*
 * Sorts rows by exchanging pointers to them, then copies the rows out in pointer order.
 */
#include "literal_sort.h"

#include <cstring>

namespace imtab1 {

void literal_exchange_sort(BUF** rows, int nTotal) {
  for (int i = 0; i < nTotal - 1; ++i) {
    for (int j = i + 1; j < nTotal; ++j) {
      if (std::strcmp(rows[i]->String, rows[j]->String) > 0) {
        BUF* bTemp = rows[i];
        rows[i] = rows[j];
        rows[j] = bTemp;
      }
    }
  }
}

std::vector<BUF> literal_sorted(std::vector<BUF> rows) {
  std::vector<BUF*> cbuf;
  cbuf.reserve(rows.size());
  // These pointers lead into the parameter rows, which must not grow or shrink until the last copy
  // is made.
  for (BUF& row : rows) cbuf.push_back(&row);
  literal_exchange_sort(cbuf.data(), static_cast<int>(cbuf.size()));
  std::vector<BUF> sorted;
  sorted.reserve(rows.size());
  for (const BUF* row : cbuf) sorted.push_back(*row);
  return sorted;
}

}  // namespace imtab1
