#include "gb_big5_loops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "simd/blocks.h"
#include "ztx_document.h"

#ifdef ZT_SSE2_BLOCKS
#include <immintrin.h>
#endif

namespace xlate {
namespace {

constexpr unsigned char kBig5Lead = 0xA1;

// A character's two bytes as one word, and that word's answer in `pairs`
// written as two bytes.
void put_pair(const unsigned char* in, unsigned char* out, const std::uint16_t* pairs) {
  std::uint16_t key = 0;
  std::memcpy(&key, in, sizeof key);
  std::memcpy(out, pairs + key, sizeof key);
}

// The blocks loops below take one block of 16 bytes after another, whatever
// their last byte is: a character that begins at byte 15 gets its first
// byte's answer there, and both its bytes' with the next block.

// `b`, the 16 bytes from `in`, with each character's answer over its bytes
// (`firsts` marks where they begin). The pairs at every even byte and every
// odd one are looked up, characters or not: the lookups then wait for no
// mask (eight lookups a block, each waiting for the characters' places,
// took longer).
blocks::Block with_answers(const blocks::Block& b, const unsigned char* in, unsigned firsts,
                           const std::uint16_t* pairs) {
  return b.with_pairs(blocks::Block::looked_up_pairs(in, pairs),
                      blocks::Block::looked_up_pairs(in + 1, pairs), firsts);
}

// The character begun at the last block's byte 15 (`carry` 1), looked up
// and written over that byte and this block's byte 0; without one, a pair
// written past the block's output, where the next block's bytes go.
void put_carried(const unsigned char* in, unsigned carry, unsigned char* out,
                 const std::uint16_t* pairs) {
  // -1 or 16 by arithmetic: written as a choice, it became a branch that the
  // text makes hard to predict.
  const std::ptrdiff_t at = 16 - 17 * static_cast<std::ptrdiff_t>(carry);
  put_pair(in + at, out + at, pairs);
}

// GB text to BIG5 a block at a time, as long as 18 bytes are left (a lookup
// reads bytes 16 and 17): the block with its characters' answers in place,
// one store. Stops at a character's start.
void gb_text_blocks(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                    const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  unsigned carry = 0;  // byte 15 of the last block began a character
  while (end - p >= 18) {
    const blocks::Block b(p);
    const unsigned leads = b.at_least_low(zt::kLeadByte);
    const unsigned firsts = blocks::first_bytes_after(leads, carry);
    with_answers(b, p, firsts, pairs).store(o);
    put_carried(p, carry, o, pairs);
    carry = firsts >> 15;  // byte 15 begins a character
    p += blocks::kWidth;
    o += blocks::kWidth;
  }
  // A character begun at byte 15 is left to the caller.
  in = p - carry;
  out = o - carry;
}

// One character of BIG5 text, its bytes all there: a pair looked up, a byte
// 0x20 to 0xA0 or a CR copied, a LF that ends a line written as CR, another
// control byte dropped.
void big5_character(const unsigned char*& p, unsigned char*& out, bool& after_cr,
                    const std::uint16_t* pairs) {
  const unsigned char b = *p;
  if (b >= kBig5Lead) {
    put_pair(p, out, pairs);
    p += 2;
    out += 2;
    after_cr = false;
    return;
  }
  if (b >= 0x20 || b == zt::kCR) {
    *out++ = b;
  } else if (b == zt::kLF && !after_cr) {
    *out++ = zt::kCR;
  }
  after_cr = b == zt::kCR;
  ++p;
}

// A block with the bytes marked in `drops` taken out, and how many.
struct ClosedUp {
  blocks::Block bytes;
  unsigned dropped;
};

// The first two dropped bytes are taken out without a branch (with a branch
// on whether a block has control bytes, true every few blocks in a text of
// short lines and often mispredicted, entry 3 took a tenth longer), more
// (escape sequences, tabs) one at a time.
ClosedUp without_bytes(blocks::Block r, unsigned drops) {
  const unsigned later = drops & (drops - 1);
  const auto d0 = static_cast<unsigned>(std::countr_zero(drops | 1u << 16));  // 16: none
  const auto d1 = static_cast<unsigned>(std::countr_zero(later | 1u << 16));
  const unsigned has_d1 = (d1 >> 4) ^ 1u;
  r = r.without_byte(d0).without_byte(d1 - has_d1);
  unsigned dropped = ((d0 >> 4) ^ 1u) + has_d1;
  for (unsigned rest = later & (later - 1); rest != 0; rest &= rest - 1)
    r = r.without_byte(static_cast<unsigned>(std::countr_zero(rest)) - dropped++);
  return {r, dropped};
}

// BIG5 text to GB a block at a time, as long as 18 bytes are left (a lookup
// reads bytes 16 and 17), straight into the output: the block's characters'
// answers and the CR of a lone LF put in their places, its dropped bytes
// taken out, all in a register before the one store. Stops at a character's
// start.
void big5_text_blocks(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                      bool& after_cr, const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  unsigned carry = 0;                     // byte 15 of the last block began a character
  unsigned cr_before = after_cr ? 1 : 0;  // the byte before the block is a single CR
  while (end - p >= 18) {
    const blocks::Block b(p);
    const unsigned leads = b.at_least(kBig5Lead);
    const unsigned firsts = blocks::first_bytes_after(leads, carry);
    const unsigned singles = ~(leads | firsts << 1 | carry) & 0xFFFFu;
    const unsigned crs = b.equal(zt::kCR) & singles;
    const unsigned line_ends = b.equal(zt::kLF) & singles & ~((crs << 1) | cr_before);
    // below(0x20) in a step less.
    const unsigned drops = ~b.at_least_low(0x20) & singles & ~crs & ~line_ends;
    const ClosedUp r =
        without_bytes(with_answers(b, p, firsts, pairs).with_byte(zt::kCR, line_ends), drops);
    r.bytes.store(o);
    put_carried(p, carry, o, pairs);
    o += blocks::kWidth - r.dropped;
    cr_before = (crs >> 15) & 1u;
    carry = firsts >> 15;  // byte 15 begins a character
    p += blocks::kWidth;
  }
  // A character begun at byte 15 is left to the caller.
  in = p - carry;
  out = o - carry;
  after_cr = cr_before != 0;
}

#ifdef ZT_SSE2_BLOCKS
#define ZT_WIDE_BLOCKS 1
// The wide loop's instructions, chosen at run time (see runs_here()).
#define ZT_WIDE __attribute__((target("avx2,popcnt")))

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
ZT_WIDE std::uint32_t top_bits(__m256i m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// Each bit of `mask` as a byte of all bits or none.
ZT_WIDE __m256i wide_bytes_of(std::uint32_t mask) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i spread_mask =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)), spread);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread_mask, bits), bits);
}

// The 32 bytes moved up one, byte 0 then 0 (the byte shifts of AVX2 stay
// within each half).
ZT_WIDE __m256i up_one_byte(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// The 16 bytes of `v` with the bytes marked in `drops` taken out, stored at
// `out`, in two stores of 8; returns the end of the bytes kept.
ZT_WIDE unsigned char* put_kept(__m128i v, std::uint32_t drops, unsigned char* out) {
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

// big5_text_blocks on 32 bytes at a time, as long as 33 are left (a lookup
// reads byte 32): the masks taken once for both halves; a lone LF made CR
// over the whole block (the LFs that are not line ends are dropped or a
// character's second byte, which its answer covers); the answers put in place
// by byte masks; each half's dropped bytes taken out by a shuffle. The pairs
// at odd bytes move up over the halves' edge with a character begun at byte
// 15; one begun at byte 31 is written over the next block's start.
ZT_WIDE void big5_text_wide(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                            bool& after_cr, const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  std::uint32_t carry = 0;                     // byte 31 of the last block began a character
  std::uint32_t cr_before = after_cr ? 1 : 0;  // the byte before the block is a single CR
  const __m256i lead = _mm256_set1_epi8(static_cast<char>(kBig5Lead));
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(zt::kCR));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(zt::kLF));
  const __m256i lf_to_cr = _mm256_set1_epi8(static_cast<char>(zt::kLF ^ zt::kCR));
  const __m256i to_top_bit = _mm256_set1_epi8(0x80 - 0x20);  // as Block::at_least_low(0x20)
  while (end - p >= 33) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const std::uint32_t leads = top_bits(_mm256_cmpeq_epi8(_mm256_max_epu8(b, lead), b));
    const std::uint32_t firsts = blocks::first_bytes_after(leads, carry);
    const std::uint32_t singles = ~(leads | firsts << 1 | carry);
    const std::uint32_t crs = top_bits(_mm256_cmpeq_epi8(b, cr)) & singles;
    const __m256i lfs = _mm256_cmpeq_epi8(b, lf);
    const std::uint32_t line_ends = top_bits(lfs) & singles & ~((crs << 1) | cr_before);
    const std::uint32_t controls = ~top_bits(_mm256_adds_epu8(b, to_top_bit));
    const std::uint32_t drops = controls & singles & ~crs & ~line_ends;
    // The pairs at every even byte and every odd one, as in with_answers.
    const __m256i even =
        _mm256_inserti128_si256(_mm256_castsi128_si256(blocks::Block::looked_up_words(p, pairs)),
                                blocks::Block::looked_up_words(p + 16, pairs), 1);
    const __m256i odd = up_one_byte(_mm256_inserti128_si256(
        _mm256_castsi128_si256(blocks::Block::looked_up_words(p + 1, pairs)),
        blocks::Block::looked_up_words(p + 17, pairs), 1));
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
    p += 2 * blocks::kWidth;
  }
  // A character begun at byte 31 is left to the caller.
  in = p - carry;
  out = o - carry;
  after_cr = cr_before != 0;
}
#endif

}  // namespace

bool runs_here(BlockLoop loop) {
#ifdef ZT_WIDE_BLOCKS
  if (loop == BlockLoop::Wide)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
  return loop == BlockLoop::Narrow;
}

BlockLoop fastest_block_loop() {
  return runs_here(BlockLoop::Wide) ? BlockLoop::Wide : BlockLoop::Narrow;
}

GbToBig5::GbToBig5(const G2BCODE& table, bool ztx_document)
    : big5_of_(table.big5_codes()),
      big5_pairs_(table.big5_pairs()),
      ztx_(ztx_document),
      header_left_(ztx_document ? kZtxHeaderSize : 0) {}

unsigned char* GbToBig5::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // In locals: the byte stores through `out` could otherwise alias the
  // members and force a reload after each one.
  const zt::Code* const big5_of = big5_of_;
  const bool ztx = ztx_;
  const auto convert = [big5_of, ztx](unsigned char lead, unsigned char trail, unsigned char* to) {
    zt::Code code = zt::code_of(lead, trail);
    if (ztx) zt::ZTXTOGB(code);
    *to++ = zt::high_byte(big5_of[code]);
    *to++ = zt::low_byte(big5_of[code]);
    return to;
  };
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  const auto skip = static_cast<std::size_t>(
      std::min<std::uint64_t>(header_left_, static_cast<std::uint64_t>(end - p)));
  p += skip;
  header_left_ -= skip;
  if (has_lead_ && p < end) {
    out = convert(lead_, *p++, out);
    has_lead_ = false;
  }
  if (!ztx) gb_text_blocks(p, end, out, big5_pairs_);
  // The word processor ends a line with a lone CR: a document's CR stops the
  // copy, to be written as CR LF.
  const auto text_stop = [](const blocks::Block& b) { return b.at_least(zt::kLeadByte); };
  const auto document_stop = [](const blocks::Block& b) {
    return b.at_least(zt::kLeadByte) | b.equal(zt::kCR);
  };
  while (p < end) {
    if (*p < zt::kLeadByte && !(ztx && *p == zt::kCR)) {
      const std::size_t n = ztx ? blocks::copy_until(p, end, out, document_stop)
                                : blocks::copy_until(p, end, out, text_stop);
      p += n;
      out += n;
      if (p == end) break;
    }
    if (ztx && *p == zt::kCR) {  // a document's line end
      *out++ = zt::kCR;
      *out++ = zt::kLF;
      ++p;
      continue;
    }
    for (; p + 1 < end && *p >= zt::kLeadByte; p += 2) out = convert(p[0], p[1], out);
    if (p + 1 == end && *p >= zt::kLeadByte) {  // its trail byte is in the next piece
      lead_ = *p++;
      has_lead_ = true;
    }
  }
  return out;
}

GbToBig5 GbToBig5::fresh() const {
  GbToBig5 coder = *this;
  coder.header_left_ = 0;
  coder.has_lead_ = false;
  return coder;
}

std::size_t GbToBig5::fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
  std::size_t p = std::max<std::size_t>(from, 1);
  if (header_left_ > p)
    p = static_cast<std::size_t>(std::min<std::uint64_t>(header_left_, bytes.size()));
  for (; p < bytes.size(); ++p) {
    if (bytes[p - 1] < zt::kLeadByte) return p;
  }
  return bytes.size();
}

Big5ToGb Big5ToGb::fresh() const {
  Big5ToGb coder = *this;
  coder.has_lead_ = false;
  coder.after_cr_ = false;
  return coder;
}

std::size_t Big5ToGb::fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
  for (std::size_t p = std::max<std::size_t>(from, 1); p < bytes.size(); ++p) {
    if (bytes[p - 1] >= 0x20 && bytes[p - 1] < kBig5Lead) return p;
  }
  return bytes.size();
}

Big5ToGb::Big5ToGb(const G2BCODE& table, BlockLoop loop)
    : gb_pairs_(table.gb_pairs()), wide_(loop == BlockLoop::Wide && runs_here(loop)) {}

unsigned char* Big5ToGb::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // In locals: the byte stores through `out` could otherwise alias the
  // members and force a reload after each one.
  const std::uint16_t* const pairs = gb_pairs_;
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  bool after_cr = after_cr_;
  if (has_lead_ && p < end) {
    const unsigned char pair[2] = {lead_, *p++};
    put_pair(pair, out, pairs);
    out += 2;
    has_lead_ = false;
  }
#ifdef ZT_WIDE_BLOCKS
  if (wide_) big5_text_wide(p, end, out, after_cr, pairs);
#endif
  big5_text_blocks(p, end, out, after_cr, pairs);
  while (p < end) {
    if (*p >= kBig5Lead && p + 1 == end) {  // its trail byte is in the next piece
      lead_ = *p++;
      has_lead_ = true;
      after_cr = false;
      break;
    }
    big5_character(p, out, after_cr, pairs);
  }
  after_cr_ = after_cr;
  return out;
}

}  // namespace xlate
