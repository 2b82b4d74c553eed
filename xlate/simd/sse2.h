// The SSE2 blocks: sixteen bytes in a register, on x86-64 (where SSE2 is the
// baseline). They give the same answers as the plain blocks (see ByteBlock in
// blocks.h).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "width.h"

namespace xlate::simd {

// For pairs_minus_8080_if_bit: by its choice, all bits or none, and the top
// bits or none.
struct PairChoices {
  alignas(16) unsigned char all[2][kWidth];
  alignas(16) unsigned char high[2][kWidth];
  constexpr PairChoices() : all{}, high{} {
    for (std::size_t k = 0; k < kWidth; ++k) {
      all[1][k] = 0xFF;
      high[1][k] = 0x80;
    }
  }
};
inline constexpr PairChoices kPairChoices{};
// For without_byte: for each k up to 16, all bits in the bytes below k.
struct BytesBelow {
  alignas(16) unsigned char mask[kWidth + 1][kWidth];
  constexpr BytesBelow() : mask{} {
    for (std::size_t k = 0; k <= kWidth; ++k)
      for (std::size_t j = 0; j < k; ++j) mask[k][j] = 0xFF;
  }
};
inline constexpr BytesBelow kBytesBelow{};

// Eight pairs, each two bytes from `in` + 2j as a 16-bit word looked up in
// `table`, as a vector: for Sse2Block::looked_up_pairs and the wider loops.
inline __m128i looked_up_words(const unsigned char* in, const std::uint16_t* table) {
  const auto word_at = [](const unsigned char* p) {
    std::uint16_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return int{w};
  };
  __m128i v = _mm_setzero_si128();
  v = _mm_insert_epi16(v, table[word_at(in)], 0);
  v = _mm_insert_epi16(v, table[word_at(in + 2)], 1);
  v = _mm_insert_epi16(v, table[word_at(in + 4)], 2);
  v = _mm_insert_epi16(v, table[word_at(in + 6)], 3);
  v = _mm_insert_epi16(v, table[word_at(in + 8)], 4);
  v = _mm_insert_epi16(v, table[word_at(in + 10)], 5);
  v = _mm_insert_epi16(v, table[word_at(in + 12)], 6);
  v = _mm_insert_epi16(v, table[word_at(in + 14)], 7);
  return v;
}

class Sse2Block {
 public:
  explicit Sse2Block(const unsigned char* p)
      : v_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) {}
  unsigned equal(unsigned char c) const {
    return mask(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(c))));
  }
  unsigned at_least(unsigned char c) const {
    return mask(_mm_cmpeq_epi8(_mm_max_epu8(v_, _mm_set1_epi8(static_cast<char>(c))), v_));
  }
  unsigned below(unsigned char c) const { return at_least(c) ^ 0xFFFFu; }
  // at_least(c) for c of at most 0x80, in fewer steps: adding 0x80 - c, at
  // most 0xFF, sets the top bit of exactly the bytes of c or more.
  unsigned at_least_low(unsigned char c) const {
    return mask(_mm_adds_epu8(v_, _mm_set1_epi8(static_cast<char>(0x80 - c))));
  }
  // at_least_low(c) or equal(d) in one mask: the two questions joined before
  // the mask is taken.
  unsigned at_least_low_or_equal(unsigned char c, unsigned char d) const {
    const __m128i low = _mm_adds_epu8(v_, _mm_set1_epi8(static_cast<char>(0x80 - c)));
    return mask(_mm_or_si128(low, _mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(d)))));
  }
  // equal(c) | equal(d) in one mask.
  unsigned equal_either(unsigned char c, unsigned char d) const {
    return mask(_mm_or_si128(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(c))),
                             _mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(d)))));
  }
  void store(unsigned char* out) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v_); }
  // The eight pairs as 16-bit codes, first byte high, with 0x8080 taken off
  // or added modulo 65536. A lane holds a pair with its first byte low: the
  // second byte changes by 0x80, the first by 0x80 and the borrow (second
  // byte below 0x80) or the carry (second byte 0x80 or more).
  Sse2Block pairs_minus_8080() const {
    const __m128i borrow = _mm_srli_epi16(_mm_andnot_si128(v_, _mm_set1_epi16(-1)), 15);
    return Sse2Block(_mm_sub_epi8(_mm_xor_si128(v_, high_bits()), borrow));
  }
  Sse2Block pairs_plus_8080() const {
    return Sse2Block(_mm_add_epi8(_mm_xor_si128(v_, high_bits()), _mm_srli_epi16(v_, 15)));
  }
  // pairs_minus_8080() where `yes` (0 or 1) is 1, else the bytes as they
  // are: chosen by masks loaded from a table, without a branch that the data
  // would make unpredictable.
  Sse2Block pairs_minus_8080_if_bit(unsigned yes) const {
    const __m128i all = _mm_load_si128(reinterpret_cast<const __m128i*>(kPairChoices.all[yes]));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(kPairChoices.high[yes]));
    const __m128i borrow = _mm_srli_epi16(_mm_andnot_si128(v_, all), 15);
    return Sse2Block(_mm_sub_epi8(_mm_xor_si128(v_, high), borrow));
  }
  // Eight pairs, each two bytes from `in` + 2j as a 16-bit word looked up in
  // `table` (G2BCODE::gb_pairs or big5_pairs): the answers as they lie in memory.
  static Sse2Block looked_up_pairs(const unsigned char* in, const std::uint16_t* table) {
    return Sse2Block(looked_up_words(in, table));
  }
  // These bytes with, for each character that begins at byte 2j (`firsts`
  // bit 2j), pair j of `even` over its bytes, and for each at byte 2j + 1,
  // pair j of `odd` (the second byte of pair 7 falls past the block). The
  // choice is made per pair, on 16-bit masks.
  Sse2Block with_pairs(const Sse2Block& even, const Sse2Block& odd, unsigned firsts) const {
    const __m128i all =
        _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(firsts)), 0), 0);
    const __m128i even_bits = _mm_setr_epi16(1, 4, 16, 64, 256, 1024, 4096, 16384);
    const __m128i odd_bits = _mm_add_epi16(even_bits, even_bits);
    const __m128i at_even = _mm_cmpeq_epi16(_mm_and_si128(all, even_bits), even_bits);
    const __m128i at_odd = _mm_cmpeq_epi16(_mm_and_si128(all, odd_bits), odd_bits);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(at_even, even.v_),
                                       _mm_slli_si128(_mm_and_si128(at_odd, odd.v_), 1));
    const __m128i taken = _mm_or_si128(at_even, _mm_slli_si128(at_odd, 1));
    return Sse2Block(_mm_or_si128(pairs, _mm_andnot_si128(taken, v_)));
  }
  // These bytes, with c where `mask` has a bit (of bits 0 to 15).
  Sse2Block with_byte(unsigned char c, unsigned mask) const {
    const __m128i m = bytes_of(mask);
    return Sse2Block(_mm_or_si128(_mm_and_si128(m, _mm_set1_epi8(static_cast<char>(c))),
                                  _mm_andnot_si128(m, v_)));
  }
  // Byte k taken out, the bytes after it moved down one (byte 15 is then 0);
  // for k = 16, the bytes as they are.
  Sse2Block without_byte(unsigned k) const {
    const __m128i below = _mm_load_si128(reinterpret_cast<const __m128i*>(kBytesBelow.mask[k]));
    return Sse2Block(
        _mm_or_si128(_mm_and_si128(below, v_), _mm_andnot_si128(below, _mm_srli_si128(v_, 1))));
  }

 private:
  explicit Sse2Block(__m128i v) : v_(v) {}
  // Each bit of `mask` as a byte of all bits or none.
  static __m128i bytes_of(unsigned mask) {
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(mask));
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_shuffle_epi32(v, 0x50);
    const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
  }
  static __m128i high_bits() { return _mm_set1_epi8(static_cast<char>(0x80)); }
  static unsigned mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
  __m128i v_;
};

}  // namespace xlate::simd
