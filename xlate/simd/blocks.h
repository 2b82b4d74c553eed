// The coders' fast paths, sixteen bytes at a time: a run of bytes of one
// kind copied, or a run of two-byte characters through the HZ transform, up
// to the first byte of another kind; which bytes of a block begin characters;
// a block's bytes replaced or taken out, and eight pairs looked up at once.
// SSE2, the baseline of x86-64, where the compiler has it; elsewhere (or
// built with ZT_PORTABLE_BLOCKS, as a test build is) plain loops that give
// the same answers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(ZT_PORTABLE_BLOCKS)
#include <emmintrin.h>
#define ZT_SSE2_BLOCKS 1
#endif

namespace xlate::blocks {

inline constexpr std::size_t kWidth = 16;

// Sixteen bytes; each question gives a mask with bit k set for byte k.
#ifdef ZT_SSE2_BLOCKS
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

class Block {
 public:
  explicit Block(const unsigned char* p)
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
  Block pairs_minus_8080() const {
    const __m128i borrow = _mm_srli_epi16(_mm_andnot_si128(v_, _mm_set1_epi16(-1)), 15);
    return Block(_mm_sub_epi8(_mm_xor_si128(v_, high_bits()), borrow));
  }
  Block pairs_plus_8080() const {
    return Block(_mm_add_epi8(_mm_xor_si128(v_, high_bits()), _mm_srli_epi16(v_, 15)));
  }
  // pairs_minus_8080() where `yes` (0 or 1) is 1, else the bytes as they
  // are: chosen by masks loaded from a table, without a branch that the data
  // would make unpredictable.
  Block pairs_minus_8080_if_bit(unsigned yes) const {
    const __m128i all = _mm_load_si128(reinterpret_cast<const __m128i*>(kPairChoices.all[yes]));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(kPairChoices.high[yes]));
    const __m128i borrow = _mm_srli_epi16(_mm_andnot_si128(v_, all), 15);
    return Block(_mm_sub_epi8(_mm_xor_si128(v_, high), borrow));
  }
  // Eight pairs, each two bytes from `in` + 2j as a 16-bit word looked up in
  // `table` (G2BCODE::gb_pairs or big5_pairs): the answers as they lie in memory.
  static Block looked_up_pairs(const unsigned char* in, const std::uint16_t* table) {
    return Block(looked_up_words(in, table));
  }
  // The same as a vector, for the wider loops.
  static __m128i looked_up_words(const unsigned char* in, const std::uint16_t* table) {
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
  // These bytes with, for each character that begins at byte 2j (`firsts`
  // bit 2j), pair j of `even` over its bytes, and for each at byte 2j + 1,
  // pair j of `odd` (the second byte of pair 7 falls past the block). The
  // choice is made per pair, on 16-bit masks.
  Block with_pairs(const Block& even, const Block& odd, unsigned firsts) const {
    const __m128i all =
        _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(firsts)), 0), 0);
    const __m128i even_bits = _mm_setr_epi16(1, 4, 16, 64, 256, 1024, 4096, 16384);
    const __m128i odd_bits = _mm_add_epi16(even_bits, even_bits);
    const __m128i at_even = _mm_cmpeq_epi16(_mm_and_si128(all, even_bits), even_bits);
    const __m128i at_odd = _mm_cmpeq_epi16(_mm_and_si128(all, odd_bits), odd_bits);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(at_even, even.v_),
                                       _mm_slli_si128(_mm_and_si128(at_odd, odd.v_), 1));
    const __m128i taken = _mm_or_si128(at_even, _mm_slli_si128(at_odd, 1));
    return Block(_mm_or_si128(pairs, _mm_andnot_si128(taken, v_)));
  }
  // These bytes, with c where `mask` has a bit (of bits 0 to 15).
  Block with_byte(unsigned char c, unsigned mask) const {
    const __m128i m = bytes_of(mask);
    return Block(_mm_or_si128(_mm_and_si128(m, _mm_set1_epi8(static_cast<char>(c))),
                              _mm_andnot_si128(m, v_)));
  }
  // Byte k taken out, the bytes after it moved down one (byte 15 is then 0);
  // for k = 16, the bytes as they are.
  Block without_byte(unsigned k) const {
    const __m128i below = _mm_load_si128(reinterpret_cast<const __m128i*>(kBytesBelow.mask[k]));
    return Block(
        _mm_or_si128(_mm_and_si128(below, v_), _mm_andnot_si128(below, _mm_srli_si128(v_, 1))));
  }

 private:
  explicit Block(__m128i v) : v_(v) {}
  static int word_at(const unsigned char* p) {
    std::uint16_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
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
#else
class Block {
 public:
  explicit Block(const unsigned char* p) { std::memcpy(bytes_, p, kWidth); }
  unsigned equal(unsigned char c) const {
    return mask([c](unsigned char b) { return b == c; });
  }
  unsigned at_least(unsigned char c) const {
    return mask([c](unsigned char b) { return b >= c; });
  }
  unsigned below(unsigned char c) const { return at_least(c) ^ 0xFFFFu; }
  unsigned at_least_low(unsigned char c) const { return at_least(c); }
  unsigned at_least_low_or_equal(unsigned char c, unsigned char d) const {
    return at_least(c) | equal(d);
  }
  unsigned equal_either(unsigned char c, unsigned char d) const { return equal(c) | equal(d); }
  void store(unsigned char* out) const { std::memcpy(out, bytes_, kWidth); }
  Block pairs_minus_8080() const { return pairs(0x10000u - 0x8080u); }
  Block pairs_plus_8080() const { return pairs(0x8080u); }
  Block pairs_minus_8080_if_bit(unsigned yes) const {
    return yes != 0 ? pairs_minus_8080() : *this;
  }
  static Block looked_up_pairs(const unsigned char* in, const std::uint16_t* table) {
    Block b;
    for (std::size_t k = 0; k < kWidth; k += 2) {
      std::uint16_t w = 0;
      std::memcpy(&w, in + k, sizeof w);
      std::memcpy(b.bytes_ + k, table + w, sizeof w);
    }
    return b;
  }
  Block with_pairs(const Block& even, const Block& odd, unsigned firsts) const {
    Block b = *this;
    for (std::size_t k = 0; k < kWidth; ++k) {
      if (((firsts >> k) & 1u) == 0) continue;
      const Block& from = k % 2 == 0 ? even : odd;
      b.bytes_[k] = from.bytes_[k & ~std::size_t{1}];
      if (k + 1 < kWidth) b.bytes_[k + 1] = from.bytes_[(k & ~std::size_t{1}) + 1];
    }
    return b;
  }
  Block with_byte(unsigned char c, unsigned mask) const {
    Block b = *this;
    for (std::size_t k = 0; k < kWidth; ++k)
      if ((mask >> k) & 1u) b.bytes_[k] = c;
    return b;
  }
  Block without_byte(unsigned k) const {
    Block b = *this;
    if (k >= kWidth) return b;
    std::memmove(b.bytes_ + k, b.bytes_ + k + 1, kWidth - 1 - k);
    b.bytes_[kWidth - 1] = 0;
    return b;
  }

 private:
  Block() : bytes_{} {}
  Block pairs(unsigned add) const {
    Block b = *this;
    for (std::size_t k = 0; k < kWidth; k += 2) {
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
#endif

// The last bytes before `end`, fewer than a block, copied into a whole one so
// that the same questions can be asked of them.
inline Block tail_block(const unsigned char* p, const unsigned char* end) {
  unsigned char last[kWidth] = {};
  std::memcpy(last, p, static_cast<std::size_t>(end - p));
  return Block(last);
}

// Copies the bytes from `in` up to the first that stop marks (stop takes a
// Block and gives its mask), or up to `end`; returns how many. A block at a
// time: up to kWidth - 1 bytes past them are written at out too.
template <class Stop>
std::size_t copy_until(const unsigned char* in, const unsigned char* end, unsigned char* out,
                       Stop stop) {
  std::size_t i = 0;
  for (; end - (in + i) >= static_cast<std::ptrdiff_t>(kWidth); i += kWidth) {
    const Block b(in + i);
    b.store(out + i);
    const unsigned m = stop(b);
    if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
  }
  const auto left = static_cast<unsigned>(end - (in + i));
  if (left == 0) return i;
  const Block b = tail_block(in + i, end);
  b.store(out + i);
  return i + static_cast<std::size_t>(std::countr_zero(stop(b) | (~0u << left)));
}

// The pairs of bytes from `in`, up to the first pair whose first byte stop
// marks or the last whole pair before `end`, written at out with 0x8080 taken
// off (Minus) or added; returns how many pairs. Up to kWidth - 1 bytes past
// them are written too.
template <bool Minus, class Stop>
std::size_t transform_pairs_until(const unsigned char* in, const unsigned char* end,
                                  unsigned char* out, Stop stop) {
  constexpr unsigned kFirstBytes = 0x5555;
  const auto transform = [](const Block& b) {
    return Minus ? b.pairs_minus_8080() : b.pairs_plus_8080();
  };
  std::size_t i = 0;
  for (; end - (in + i) >= static_cast<std::ptrdiff_t>(kWidth); i += kWidth) {
    const Block b(in + i);
    transform(b).store(out + i);
    const unsigned m = stop(b) & kFirstBytes;
    if (m != 0) return (i + static_cast<std::size_t>(std::countr_zero(m))) / 2;
  }
  const auto whole = static_cast<unsigned>(end - (in + i)) & ~1u;
  if (whole == 0) return i / 2;
  const Block b = tail_block(in + i, end);
  transform(b).store(out + i);
  const unsigned m = (stop(b) & kFirstBytes) | (~0u << whole);
  return (i + static_cast<std::size_t>(std::countr_zero(m))) / 2;
}

// Of 16 bytes (or 32, for the wider loops), the ones that begin a two-byte
// character, when `leads` marks the bytes that begin one unless they are a
// second byte themselves and byte 0 is (`first_is_second` 1) or is not a
// second byte, for blocks taken one after another whatever their last byte
// is. A run of leads begins with a character, so its characters begin at its
// bytes of the run's first byte's parity; the runs begun at an odd byte are
// found by adding the even runs' first bits, which clears those runs whole. A
// few steps on the mask, without the loads of a table.
inline std::uint32_t first_bytes_after(std::uint32_t leads, std::uint32_t first_is_second) {
  // A carry out of bit 31 falls on no lead.
  constexpr std::uint32_t kEven = 0x55555555u;
  const std::uint32_t l = leads & ~first_is_second;
  const std::uint32_t run_starts = l & ~(l << 1);
  const std::uint32_t odd_runs = (l + (run_starts & kEven)) & l;
  return ((l ^ odd_runs) & kEven) | (odd_runs & ~kEven);
}

// One pair, with 0x8080 taken off or added.
inline void pair_minus_8080(const unsigned char* in, unsigned char* out) {
  const unsigned code = ((unsigned{in[0]} << 8) + in[1] + 0x10000u - 0x8080u) & 0xFFFFu;
  out[0] = static_cast<unsigned char>(code >> 8);
  out[1] = static_cast<unsigned char>(code & 0xFFu);
}
inline void pair_plus_8080(const unsigned char* in, unsigned char* out) {
  const unsigned code = ((unsigned{in[0]} << 8) + in[1] + 0x8080u) & 0xFFFFu;
  out[0] = static_cast<unsigned char>(code >> 8);
  out[1] = static_cast<unsigned char>(code & 0xFFu);
}

}  // namespace xlate::blocks
