#include "g2b_scan.h"

#include <cstddef>
#include <optional>

namespace xlate {
namespace {

// Words high byte first; a lone last byte is the end of the table.
class WordCursor {
 public:
  explicit WordCursor(std::span<const unsigned char> table) : table_(table) {}
  std::optional<zt::Code> next() {
    if (table_.size() - pos_ < 2) return std::nullopt;
    const zt::Code word = zt::code_of(table_[pos_], table_[pos_ + 1]);
    pos_ += 2;
    return word;
  }
  // Reads on past the next marker; false at the end of the table.
  bool skip_past_marker() {
    for (std::optional<zt::Code> word = next(); word; word = next()) {
      if (*word == zt::kTableMarker) return true;
    }
    return false;
  }

 private:
  std::span<const unsigned char> table_;
  std::size_t pos_ = 0;
};

}  // namespace

int scan_g2b(std::span<const unsigned char> table, zt::Code& code) {
  WordCursor words(table);
  for (;;) {
    if (!words.skip_past_marker()) break;
    const std::optional<zt::Code> gb = words.next();
    if (!gb) break;
    if (*gb != code) continue;  // the scan goes on with the word after it
    const std::optional<zt::Code> big5 = words.next();
    if (!big5) break;
    code = *big5;
    return 0;
  }
  code = kBig5Substitute;
  return 1;
}

int scan_b2g(std::span<const unsigned char> table, zt::Code& code) {
  WordCursor words(table);
  for (;;) {
    if (!words.skip_past_marker()) break;
    // A record's GB code, then up to four of its BIG5 codes; a marker among
    // them starts the next record at once.
    bool next_record = true;
    while (next_record) {
      next_record = false;
      const std::optional<zt::Code> gb = words.next();
      if (!gb || *gb == zt::kTableMarker) {  // the end of the table
        code = kGbSubstitute;
        return 1;
      }
      for (int i = 0; i < 4; ++i) {
        const std::optional<zt::Code> big5 = words.next();
        if (!big5) {
          code = kGbSubstitute;
          return 1;
        }
        if (*big5 == code) {  // compared before the marker test
          code = *gb;
          return 0;
        }
        if (*big5 == zt::kTableMarker) {
          next_record = true;
          break;
        }
      }
    }
  }
  code = kGbSubstitute;
  return 1;
}

}  // namespace xlate
