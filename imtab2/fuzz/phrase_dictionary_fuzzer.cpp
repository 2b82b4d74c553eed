// Any table of up to 131070 bytes gives whole records: each exactly 80 bytes
// with a zero last byte, one for each line counted (the offending line of a
// stop excepted), and progress dots only at ascending multiples of 10.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "phrase_dictionary.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > imtab2::kMaxTableSize) return -1;
  const imtab2::Dictionary d = imtab2::convert_table({data, size});
  const std::size_t full = d.too_long_line ? d.line_count - 1 : d.line_count;
  if (d.too_long_line) check(*d.too_long_line == d.line_count && d.line_count >= 1);
  check(d.records.size() == full * imtab2::kRecordLength);
  for (std::size_t end = imtab2::kRecordLength; end <= d.records.size();
       end += imtab2::kRecordLength)
    check(d.records[end - 1] == 0);
  // A line holds at least one byte of the table: CR LF, LF, or a last line.
  check(d.line_count <= size);
  for (std::size_t i = 0; i < d.dots.size(); ++i) {
    check(d.dots[i] % 10 == 0 && d.dots[i] < size);
    if (i > 0) check(d.dots[i] > d.dots[i - 1]);
  }
  if (!d.too_long_line && size > 0) check(!d.dots.empty() && d.dots.front() == 0);
  return 0;
}
