#include "checking_pass.h"

#include <cstring>

namespace imtab1 {

int drop_repeated_rows(std::vector<BUF>& rows) {
  int dots = 0;
  std::vector<BUF> kept;
  kept.reserve(rows.size());
  // The pass stands at position kept.size(): every row before it is settled.
  for (std::size_t next = 0; next < rows.size(); ++next) {
    if (next + 1 == rows.size()) {
      kept.push_back(rows[next]);
      break;
    }
    if (kept.size() % 10 == 0) ++dots;
    const BUF& a = rows[next];
    const BUF& b = rows[next + 1];
    const bool same = std::memcmp(a.String, b.String, kIndexLength) == 0 &&
                      a.Chinese[0] == b.Chinese[0] && a.Chinese[1] == b.Chinese[1];
    if (!same) kept.push_back(a);
  }
  rows = std::move(kept);
  return dots;
}

}  // namespace imtab1
