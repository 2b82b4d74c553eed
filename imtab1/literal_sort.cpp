/*
 * Sorts row pointers by index string; equal strings are not exchanged, yet a swap with a distant
 * row can reorder them.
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

}  // namespace imtab1
