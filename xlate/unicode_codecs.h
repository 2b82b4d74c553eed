// GB 2312 and BIG5 to and from UTF-8, as coders the pump drives: feed(bytes,
// out) writes what those bytes give at out (at most max_output(bytes.size())
// bytes) and returns the end of it; finish(out) ends the text. A character
// may be cut anywhere between two pieces. After an ASCII byte a character
// starts and nothing is pending: the state of fresh() (see Splittable in
// coder_pump.h).
//
// A character with no code in the target set, and a byte that begins no
// character of the source (malformed UTF-8 included, one for each maximal
// broken sequence), is written as the target's white square (U+FFFD towards
// UTF-8) and counted, with the input offset of the first. With
// stop_at_first, nothing is written from the first one on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace xlate {

// The characters that had no code, and where the first began.
struct Misses {
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  std::uint64_t count = 0;
  std::uint64_t first = kNone;  // byte offset in the coder's input
};

// A coder's misses and the bytes it has read. The pump assigns a coder only
// from the fresh coder that went on after it, from a fresh place of the text
// (see BlockRelay in coder_pump.h): that assignment adds the later coder's
// misses and bytes to this one's, so the counts stay those of the whole text.
class MissTally {
 public:
  MissTally() = default;
  MissTally(const MissTally&) = default;
  MissTally(MissTally&&) = default;
  MissTally& operator=(const MissTally&) = default;
  // cppcheck-suppress operatorEqVarError ; read_ is added to, not replaced
  MissTally& operator=(MissTally&& later) noexcept {
    if (later.misses_.count != 0 && misses_.count == 0) misses_.first = read_ + later.misses_.first;
    misses_.count += later.misses_.count;
    read_ += later.read_;
    return *this;
  }
  ~MissTally() = default;
  void add(std::uint64_t at) {
    if (misses_.count++ == 0) misses_.first = at;
  }
  void read(std::size_t n) { read_ += n; }
  std::uint64_t offset() const { return read_; }
  const Misses& misses() const { return misses_; }

 private:
  Misses misses_;
  std::uint64_t read_ = 0;
};

enum class TwoByteSet { Gb, Big5 };

// GB 2312 or BIG5 text to UTF-8.
class TwoByteToUtf8 {
 public:
  explicit TwoByteToUtf8(TwoByteSet set, bool stop_at_first = false);
  // (Writes up to 8 bytes at a time, within the room of what it reads.)
  static constexpr std::size_t max_output(std::size_t n) { return 3 * (n + 1) + 8; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  unsigned char* finish(unsigned char* out);
  const Misses& misses() const { return tally_.misses(); }
  TwoByteToUtf8 fresh() const { return TwoByteToUtf8(set_, stop_); }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;
  bool is_fresh() const { return !has_lead_; }

 private:
  unsigned char* miss(std::uint64_t at, unsigned char* out);
  TwoByteSet set_;
  bool stop_;
  // Each pair's UTF-8 bytes and their number (0 for no character); see
  // unicode_codecs.cpp.
  const std::array<unsigned char, 4>* utf8_;
  bool has_lead_ = false;
  unsigned char lead_ = 0;
  MissTally tally_;
};

// UTF-8 text to GB 2312 or BIG5.
class Utf8ToTwoByte {
 public:
  explicit Utf8ToTwoByte(TwoByteSet set, bool stop_at_first = false);
  static constexpr std::size_t max_output(std::size_t n) { return 2 * n + 2 + 8; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  unsigned char* finish(unsigned char* out);
  const Misses& misses() const { return tally_.misses(); }
  Utf8ToTwoByte fresh() const { return Utf8ToTwoByte(set_, stop_); }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;
  bool is_fresh() const { return need_ == 0; }

 private:
  unsigned char* step(unsigned char b, std::uint64_t at, unsigned char* out);
  unsigned char* character(char32_t c, unsigned char* out);
  unsigned char* miss(unsigned char* out);
  TwoByteSet set_;
  bool stop_;
  const std::uint16_t* codes_;  // each character's code, 0 for none
  // The sequence under way: continuation bytes still needed, the bits so
  // far, the range its next byte must lie in, and where it began.
  unsigned need_ = 0;
  char32_t bits_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
  std::uint64_t start_ = 0;
  MissTally tally_;
};

// The first place at or after `from` that follows an ASCII byte (a fresh
// place of both coders), or bytes.size().
std::size_t after_ascii(std::span<const unsigned char> bytes, std::size_t from);

}  // namespace xlate
