// Tables made of few index strings, where the order of equal index strings
// is most tangled: the O(n log n) order equals the quadratic exchange
// procedure's, row for row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exchange_sort.h"
#include "literal_sort.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kIndexes[] = {"a", "b", "ab", "a!", "zz", "~", "b0", "c"};
  if (size == 0) return 0;
  // The first byte picks how many index strings take part.
  const std::size_t distinct = 1 + data[0] % 8;
  std::vector<imtab1::BUF> rows;
  for (std::size_t i = 1; i < size && rows.size() < imtab1::kMaxLine; ++i) {
    imtab1::BUF row{};
    std::memset(row.String, ' ', imtab1::kIndexLength);
    const char* index = kIndexes[data[i] % distinct];
    std::memcpy(row.String, index, std::strlen(index));
    row.String[imtab1::kIndexLength] = '\0';
    row.Chinese[0] = static_cast<unsigned char>(i >> 8);
    row.Chinese[1] = static_cast<unsigned char>(i & 0xFF);
    rows.push_back(row);
  }
  const std::vector<imtab1::BUF> literal = imtab1::literal_sorted(rows);
  imtab1::exchange_sort(rows);
  if (rows.size() != literal.size()) std::abort();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::memcmp(&rows[i], &literal[i], sizeof(imtab1::BUF)) != 0) std::abort();
  }
  return 0;
}
