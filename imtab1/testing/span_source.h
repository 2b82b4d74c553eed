// A table from memory, for the tests and fuzz targets of the table reader.
#pragma once

#include <cstddef>
#include <span>

namespace imtab1 {

// Bytes from memory, with the get() of zt::InputFile.
class SpanSource {
 public:
  explicit SpanSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  int get() { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }
  std::size_t position() const { return pos_; }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace imtab1
