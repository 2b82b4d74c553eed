// The portable blocks: sixteen bytes in plain loops, for every processor.
// They give the same answers as the SSE2 blocks (see ByteBlock in blocks.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "width.h"

namespace xlate::simd {

// Each block holds its own copy of the bytes and its operations return new blocks, so what is
// later written to the input or output memory does not change it.
class PlainBlock {
 public:
  explicit PlainBlock(const unsigned char* p) { std::memcpy(bytes_, p, kWidth); }
  unsigned equal(unsigned char c) const {
    return mask([c](unsigned char b) { return b == c; });
  }
  unsigned at_least(unsigned char c) const {
    return mask([c](unsigned char b) { return b >= c; });
  }
  // Flips the low 16 bits only: a plain ~ would also mark bits 16 to 31, which stand for no byte.
  unsigned below(unsigned char c) const { return at_least(c) ^ 0xFFFFu; }
  unsigned at_least_low(unsigned char c) const { return at_least(c); }
  unsigned at_least_low_or_equal(unsigned char c, unsigned char d) const {
    return at_least(c) | equal(d);
  }
  unsigned equal_either(unsigned char c, unsigned char d) const { return equal(c) | equal(d); }
  void store(unsigned char* out) const { std::memcpy(out, bytes_, kWidth); }
  // Taking off 0x8080 is adding 0x7F80 modulo 65536: 0xB0A1 gives 0x13021, cut to 0x3021.
  PlainBlock pairs_minus_8080() const { return pairs(0x10000u - 0x8080u); }
  PlainBlock pairs_plus_8080() const { return pairs(0x8080u); }
  PlainBlock pairs_minus_8080_if_bit(unsigned yes) const {
    return yes != 0 ? pairs_minus_8080() : *this;
  }
  static PlainBlock looked_up_pairs(const unsigned char* in, const std::uint16_t* table) {
    PlainBlock b;
    for (std::size_t k = 0; k < kWidth; k += 2) {
      std::uint16_t w = 0;
      // The key is the two bytes as they lie in memory, in the processor's own byte order, and the
      // answer is copied out the same way. `table` must therefore have an entry for each of the
      // 65536 words.
      std::memcpy(&w, in + k, sizeof w);
      std::memcpy(b.bytes_ + k, table + w, sizeof w);
    }
    return b;
  }
  PlainBlock with_pairs(const PlainBlock& even, const PlainBlock& odd, unsigned firsts) const {
    PlainBlock b = *this;
    for (std::size_t k = 0; k < kWidth; ++k) {
      if (((firsts >> k) & 1u) == 0) continue;
      const PlainBlock& from = k % 2 == 0 ? even : odd;
      // An odd k takes the pair that starts at k - 1 of `odd`: for k = 3, bytes 2 and 3 of `odd`
      // go to bytes 3 and 4 here. Neighbouring bits in `firsts` would make the later pair
      // overwrite half of the earlier one.
      b.bytes_[k] = from.bytes_[k & ~std::size_t{1}];
      // A character begun at byte 15 gets just its first byte here; put_carried writes both with
      // the next block.
      if (k + 1 < kWidth) b.bytes_[k + 1] = from.bytes_[(k & ~std::size_t{1}) + 1];
    }
    return b;
  }
  PlainBlock with_byte(unsigned char c, unsigned mask) const {
    PlainBlock b = *this;
    for (std::size_t k = 0; k < kWidth; ++k)
      if ((mask >> k) & 1u) b.bytes_[k] = c;
    return b;
  }
  PlainBlock without_byte(unsigned k) const {
    PlainBlock b = *this;
    // Without this return, k = 16 would make the length below wrap round to a huge size.
    if (k >= kWidth) return b;
    std::memmove(b.bytes_ + k, b.bytes_ + k + 1, kWidth - 1 - k);
    b.bytes_[kWidth - 1] = 0;
    return b;
  }

 private:
  PlainBlock() : bytes_{} {}
  PlainBlock pairs(unsigned add) const {
    PlainBlock b = *this;
    for (std::size_t k = 0; k < kWidth; k += 2) {
      // Added as one 16-bit number so that a carry reaches the first byte: 0x2180 plus 0x8080 is
      // 0xA200, not 0xA100.
      const unsigned code = ((unsigned{bytes_[k]} << 8) + bytes_[k + 1] + add) & 0xFFFFu;
      b.bytes_[k] = static_cast<unsigned char>(code >> 8);
      b.bytes_[k + 1] = static_cast<unsigned char>(code & 0xFFu);
    }
    return b;
  }
  template <class Test>
  unsigned mask(Test test) const {
    unsigned m = 0;
    for (std::size_t k = 0; k < kWidth; ++k) m |= static_cast<unsigned>(test(bytes_[k])) << k;
    return m;
  }
  unsigned char bytes_[kWidth];
};

}  // namespace xlate::simd
