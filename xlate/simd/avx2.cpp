#include "avx2.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>

#include "blocks.h"
#include "charcodes.h"
#include "portability.h"
#include "sse2.h"

// The AVX2 loop's instructions: its functions run only where
// avx2_runs_here().
#define ZT_AVX2 ZT_TARGET("avx2,popcnt")

namespace xlate::simd {
namespace {

// For a byte of 8 dropped bytes' marks, the shuffle that moves the bytes kept
// to the front: the first 8 bytes' (`low`) or the next 8's.
struct KeptBytes {
  alignas(16) unsigned char low[256][8];
  alignas(16) unsigned char high[256][8];
  constexpr KeptBytes() : low{}, high{} {
    for (unsigned marks = 0; marks < 256; ++marks) {
      unsigned n = 0;
      for (unsigned k = 0; k < 8; ++k) {
        if (((marks >> k) & 1u) != 0) continue;
        low[marks][n] = static_cast<unsigned char>(k);
        high[marks][n] = static_cast<unsigned char>(k + 8);
        ++n;
      }
      for (; n < 8; ++n) low[marks][n] = high[marks][n] = 0x80;
    }
  }
};
inline constexpr KeptBytes kKeptBytes{};

// Bit k set for byte k of `m` with its top bit set.
ZT_AVX2 std::uint32_t top_bits(__m256i m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// Each bit of `mask` as a byte of all bits or none.
ZT_AVX2 __m256i wide_bytes_of(std::uint32_t mask) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i spread_mask =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)), spread);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread_mask, bits), bits);
}

// The 32 bytes moved up one, byte 0 then 0 (the byte shifts of AVX2 stay
// within each half).
ZT_AVX2 __m256i up_one_byte(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// The 16 bytes of `v` with the bytes marked in `drops` taken out, stored at
// `out`, in two stores of 8; returns the end of the bytes kept.
ZT_AVX2 unsigned char* put_kept(__m128i v, std::uint32_t drops, unsigned char* out) {
  const std::uint32_t low = drops & 0xFFu, high = (drops >> 8) & 0xFFu;
  const __m128i order =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptBytes.low[low])),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptBytes.high[high])));
  const __m128i kept = _mm_shuffle_epi8(v, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), kept);
  const auto low_kept = static_cast<std::size_t>(8 - std::popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + low_kept), _mm_unpackhi_epi64(kept, kept));
  return out + low_kept + static_cast<std::size_t>(8 - std::popcount(high));
}

}  // namespace

bool avx2_runs_here() {
  static const bool runs = ZT_CPU_HAS("avx2") && ZT_CPU_HAS("popcnt");
  return runs;
}

// BIG5 text to GB (the coder's big5_text_blocks) on 32 bytes at a time, as long as 33 are left (a
// lookup reads byte 32): the masks taken once for both halves; a lone LF made CR over the whole
// block (the LFs that are not line ends are dropped or a character's second byte, which its answer
// covers); the answers put in place by byte masks; each half's dropped bytes taken out by a
// shuffle. The pairs at odd bytes move up over the halves' edge with a character begun at byte 15;
// one begun at byte 31 is written over the next block's start.
ZT_AVX2 void avx2_big5_text(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                            bool& after_cr, const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  std::uint32_t carry = 0;                     // byte 31 of the last block began a character
  std::uint32_t cr_before = after_cr ? 1 : 0;  // the byte before the block is a single CR
  const __m256i lead = _mm256_set1_epi8(static_cast<char>(zt::kBig5LeadByte));
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(zt::kCR));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(zt::kLF));
  const __m256i lf_to_cr = _mm256_set1_epi8(static_cast<char>(zt::kLF ^ zt::kCR));
  const __m256i to_top_bit = _mm256_set1_epi8(0x80 - 0x20);  // as Block::at_least_low(0x20)
  while (end - p >= 33) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const std::uint32_t leads = top_bits(_mm256_cmpeq_epi8(_mm256_max_epu8(b, lead), b));
    const std::uint32_t firsts = first_bytes_after(leads, carry);
    const std::uint32_t singles = ~(leads | firsts << 1 | carry);
    const std::uint32_t crs = top_bits(_mm256_cmpeq_epi8(b, cr)) & singles;
    const __m256i lfs = _mm256_cmpeq_epi8(b, lf);
    const std::uint32_t line_ends = top_bits(lfs) & singles & ~((crs << 1) | cr_before);
    const std::uint32_t controls = ~top_bits(_mm256_adds_epu8(b, to_top_bit));
    const std::uint32_t drops = controls & singles & ~crs & ~line_ends;
    // The pairs at every even byte and every odd one, as in with_answers.
    const __m256i even = _mm256_inserti128_si256(_mm256_castsi128_si256(looked_up_words(p, pairs)),
                                                 looked_up_words(p + 16, pairs), 1);
    const __m256i odd = up_one_byte(_mm256_inserti128_si256(
        _mm256_castsi128_si256(looked_up_words(p + 1, pairs)), looked_up_words(p + 17, pairs), 1));
    // A pair's bytes where a character begins at its first byte (even) or
    // its second (odd, the pair then over the two bytes from there).
    const __m256i first_bytes = wide_bytes_of(firsts);
    const __m256i at_even = _mm256_srai_epi16(_mm256_slli_epi16(first_bytes, 8), 15);
    const __m256i at_odd = up_one_byte(_mm256_srai_epi16(first_bytes, 15));
    const __m256i with_crs = _mm256_xor_si256(b, _mm256_and_si256(lfs, lf_to_cr));
    const __m256i r = _mm256_blendv_epi8(_mm256_blendv_epi8(with_crs, even, at_even), odd, at_odd);
    unsigned char* const second_half = put_kept(_mm256_castsi256_si128(r), drops, o);
    put_carried(p, carry, o, pairs);
    o = put_kept(_mm256_extracti128_si256(r, 1), drops >> 16, second_half);
    cr_before = crs >> 31;
    carry = firsts >> 31;  // byte 31 begins a character
    p += 2 * kWidth;
  }
  // A character begun at byte 31 is left to the caller.
  in = p - carry;
  out = o - carry;
  after_cr = cr_before != 0;
}

}  // namespace xlate::simd
