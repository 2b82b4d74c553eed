#include "phrase_dictionary.h"

#include "charcodes.h"

namespace imtab2 {
namespace {

using zt::kCR, zt::kLeadByte, zt::kLF;
constexpr unsigned char kSpace = 0x20;

class Converter {
 public:
  explicit Converter(std::span<const unsigned char> table) : table_(table) {}

  Dictionary run() {
    while (pos_ < table_.size()) {
      if (pos_ % 10 == 0) out_.dots.push_back(pos_);
      if (!token()) return std::move(out_);
    }
    // A last line without a line end is still a whole record.
    if (last_line_end_ < table_.size()) end_line();
    return std::move(out_);
  }

 private:
  // The byte at `at`, or 0 past the end of the table.
  unsigned char byte_at(std::size_t at) const { return at < table_.size() ? table_[at] : 0; }

  // Converts the token at pos_; false when the run must stop.
  bool token() {
    const unsigned char c = table_[pos_];
    const unsigned char next = byte_at(pos_ + 1);
    if (c >= kLeadByte) {
      zt::Code code = zt::code_of(c, next);
      zt::BIG2ZTV(code);
      out_.records.push_back(zt::high_byte(code));
      out_.records.push_back(zt::low_byte(code));
      pos_ += 2;
      chinese_ = true;
    } else if (c == kLF || (c == kCR && next == kLF)) {
      pos_ += (c == kCR) ? 2 : 1;
      last_line_end_ = pos_;
      return end_line();
    } else if (c == kSpace && chinese_) {
      // Between two phrases.
      out_.records.push_back(0x00);
      out_.records.push_back(kSpace);
      ++pos_;
    } else if (c == kSpace) {
      // The end of the index: pad it to its field.
      while (column() < kIndexWidth) out_.records.push_back(kSpace);
      ++pos_;
    } else {
      out_.records.push_back(c);
      ++pos_;
    }
    return true;
  }

  // Closes the current record; false when it is too long.
  bool end_line() {
    ++out_.line_count;
    if (column() >= kRecordLength) {
      out_.too_long_line = out_.line_count;
      out_.records.resize(line_start_);
      return false;
    }
    out_.records.resize(line_start_ + kRecordLength, 0x00);
    line_start_ = out_.records.size();
    chinese_ = false;
    return true;
  }

  std::size_t column() const { return out_.records.size() - line_start_; }

  std::span<const unsigned char> table_;
  Dictionary out_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;     // where the current record begins
  std::size_t last_line_end_ = 0;  // table position after the last line end
  bool chinese_ = false;           // a double-byte character is in the line
};

}  // namespace

Dictionary convert_table(std::span<const unsigned char> table) {
  return Converter(table).run();
}

}  // namespace imtab2
