// GB 2312 and BIG5 to and from UTF-8, as coders the pump drives: feed(bytes,
// out) writes what those bytes give at out (at most max_output(bytes.size())
// bytes) and returns the end of it; finish(out) ends the text. A character
// may be cut anywhere between two pieces.
//
// A character with no code in the target set, and a byte that begins no
// character of the source (malformed UTF-8 included, one for each maximal
// broken sequence), is written as the target's white square (U+FFFD towards
// UTF-8) and counted in the coder's Misses, with the input offset of the
// first. With stop_at_first, nothing is written from the first one on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace xlate {

// The characters that had no code, and where the first began.
struct Misses {
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  std::uint64_t count = 0;
  std::uint64_t first = kNone;  // byte offset in the coder's input
  void add(std::uint64_t at) {
    if (count++ == 0) first = at;
  }
};

enum class TwoByteSet { Gb, Big5 };

// GB 2312 or BIG5 text to UTF-8.
class TwoByteToUtf8 {
 public:
  explicit TwoByteToUtf8(TwoByteSet set, bool stop_at_first = false)
      : set_(set), stop_(stop_at_first) {}
  static constexpr std::size_t max_output(std::size_t n) { return 3 * (n + 1); }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  unsigned char* finish(unsigned char* out);
  const Misses& misses() const { return misses_; }

 private:
  unsigned char* miss(std::uint64_t at, unsigned char* out);
  TwoByteSet set_;
  bool stop_;
  bool has_lead_ = false;
  unsigned char lead_ = 0;
  std::uint64_t offset_ = 0;  // of the next byte fed
  Misses misses_;
};

// UTF-8 text to GB 2312 or BIG5.
class Utf8ToTwoByte {
 public:
  explicit Utf8ToTwoByte(TwoByteSet set, bool stop_at_first = false)
      : set_(set), stop_(stop_at_first) {}
  static constexpr std::size_t max_output(std::size_t n) { return 2 * n + 2; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  unsigned char* finish(unsigned char* out);
  const Misses& misses() const { return misses_; }

 private:
  unsigned char* character(char32_t c, unsigned char* out);
  unsigned char* miss(unsigned char* out);
  TwoByteSet set_;
  bool stop_;
  // The sequence under way: continuation bytes still needed, the bits so
  // far, the range its next byte must lie in, and where it began.
  unsigned need_ = 0;
  char32_t bits_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
  std::uint64_t start_ = 0;
  std::uint64_t offset_ = 0;
  Misses misses_;
};

}  // namespace xlate
