/*
 * Measures the sorted rows to get the record length and count, and formats the registry line from
 * those two numbers. Rows are compared with their neighbour alone, so equal index strings must
 * already stand together.
 */
#include "record_writer.h"

#include <algorithm>

namespace imtab1 {

Layout layout_of(std::span<const BUF> rows) {
  Layout layout;
  int largest = 0;
  int run = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool same = i > 0 && std::string_view(rows[i].String, kIndexLength) ==
                                   std::string_view(rows[i - 1].String, kIndexLength);
    // For a, ni, ni the run goes 1, 1, 2: two groups, largest 2, so ALine is 2 and nLine is 8 + 2
    // x 2 = 12.
    run = same ? run + 1 : 1;
    if (!same) ++layout.ALine;
    largest = std::max(largest, run);
  }
  layout.nLine = 8 + 2 * largest;
  return layout;
}

std::string registry_line(std::string_view dictionary_name, const Layout& layout) {
  std::string line(dictionary_name);
  line += ' ';
  line += std::to_string(layout.nLine);
  line += ' ';
  line += std::to_string(layout.ALine);
  line += "\r\r\n";
  return line;
}

}  // namespace imtab1
