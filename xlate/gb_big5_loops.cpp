#include "gb_big5_loops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "simd/avx2.h"
#include "simd/blocks.h"
#include "simd/portability.h"
#include "ztx_document.h"

namespace xlate {
namespace {

using simd::put_carried;
using simd::put_pair;
using zt::kBig5LeadByte;

// The blocks loops below take one block of 16 bytes after another, whatever
// their last byte is (see simd::put_carried).

// `b`, the 16 bytes from `in`, with each character's answer over its bytes
// (`firsts` marks where they begin). The pairs at every even byte and every
// odd one are looked up, characters or not: the lookups then wait for no
// mask (eight lookups a block, each waiting for the characters' places,
// took longer). Inlined (always_inline): a call for each block, its block
// passed through memory, cost entry 2 a twentieth.
template <simd::ByteBlock Block>
ZT_ALWAYS_INLINE Block with_answers(const Block& b, const unsigned char* in, unsigned firsts,
                                    const std::uint16_t* pairs) {
  return b.with_pairs(Block::looked_up_pairs(in, pairs), Block::looked_up_pairs(in + 1, pairs),
                      firsts);
}

// GB text to BIG5 a block at a time, as long as 18 bytes are left (a lookup
// reads bytes 16 and 17): the block with its characters' answers in place,
// one store. Stops at a character's start.
template <simd::ByteBlock Block>
void gb_text_blocks(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                    const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  unsigned carry = 0;  // byte 15 of the last block began a character
  while (end - p >= 18) {
    const Block b(p);
    const unsigned leads = b.at_least_low(zt::kLeadByte);
    const unsigned firsts = simd::first_bytes_after(leads, carry);
    with_answers(b, p, firsts, pairs).store(o);
    put_carried(p, carry, o, pairs);
    carry = firsts >> 15;  // byte 15 begins a character
    p += simd::kWidth;
    o += simd::kWidth;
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
  if (b >= kBig5LeadByte) {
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
template <simd::ByteBlock Block>
struct ClosedUp {
  Block bytes;
  unsigned dropped;
};

// The first two dropped bytes are taken out without a branch (with a branch
// on whether a block has control bytes, true every few blocks in a text of
// short lines and often mispredicted, entry 3 took a tenth longer), more
// (escape sequences, tabs) one at a time.
template <simd::ByteBlock Block>
ClosedUp<Block> without_bytes(Block r, unsigned drops) {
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
template <simd::ByteBlock Block>
void big5_text_blocks(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                      bool& after_cr, const std::uint16_t* pairs) {
  const unsigned char* p = in;
  unsigned char* o = out;
  unsigned carry = 0;                     // byte 15 of the last block began a character
  unsigned cr_before = after_cr ? 1 : 0;  // the byte before the block is a single CR
  while (end - p >= 18) {
    const Block b(p);
    const unsigned leads = b.at_least(kBig5LeadByte);
    const unsigned firsts = simd::first_bytes_after(leads, carry);
    const unsigned singles = ~(leads | firsts << 1 | carry) & 0xFFFFu;
    const unsigned crs = b.equal(zt::kCR) & singles;
    const unsigned line_ends = b.equal(zt::kLF) & singles & ~((crs << 1) | cr_before);
    // below(0x20) in a step less.
    const unsigned drops = ~b.at_least_low(0x20) & singles & ~crs & ~line_ends;
    const ClosedUp<Block> r =
        without_bytes(with_answers(b, p, firsts, pairs).with_byte(zt::kCR, line_ends), drops);
    r.bytes.store(o);
    put_carried(p, carry, o, pairs);
    o += simd::kWidth - r.dropped;
    cr_before = (crs >> 15) & 1u;
    carry = firsts >> 15;  // byte 15 begins a character
    p += simd::kWidth;
  }
  // A character begun at byte 15 is left to the caller.
  in = p - carry;
  out = o - carry;
  after_cr = cr_before != 0;
}

}  // namespace

GbToBig5::GbToBig5(const G2BCODE& table, bool ztx_document, simd::Loop loop)
    : big5_of_(table.big5_codes()),
      big5_pairs_(table.big5_pairs()),
      ztx_(ztx_document),
      loop_(simd::runnable(loop)),
      header_left_(ztx_document ? kZtxHeaderSize : 0) {}

unsigned char* GbToBig5::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  return simd::with_blocks(
      loop_, [&](auto blocks) { return feed_with<typename decltype(blocks)::Block>(bytes, out); });
}

template <class Block>
unsigned char* GbToBig5::feed_with(std::span<const unsigned char> bytes, unsigned char* out) {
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
  if (!ztx) gb_text_blocks<Block>(p, end, out, big5_pairs_);
  // The word processor ends a line with a lone CR: a document's CR stops the
  // copy, to be written as CR LF.
  const auto text_stop = [](const Block& b) { return b.at_least(zt::kLeadByte); };
  const auto document_stop = [](const Block& b) {
    return b.at_least(zt::kLeadByte) | b.equal(zt::kCR);
  };
  while (p < end) {
    if (*p < zt::kLeadByte && !(ztx && *p == zt::kCR)) {
      const std::size_t n = ztx ? simd::copy_until<Block>(p, end, out, document_stop)
                                : simd::copy_until<Block>(p, end, out, text_stop);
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
    if (bytes[p - 1] >= 0x20 && bytes[p - 1] < kBig5LeadByte) return p;
  }
  return bytes.size();
}

Big5ToGb::Big5ToGb(const G2BCODE& table, simd::Loop loop)
    : gb_pairs_(table.gb_pairs()), loop_(simd::runnable(loop)) {}

unsigned char* Big5ToGb::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  return simd::with_blocks(
      loop_, [&](auto blocks) { return feed_with<typename decltype(blocks)::Block>(bytes, out); });
}

template <class Block>
unsigned char* Big5ToGb::feed_with(std::span<const unsigned char> bytes, unsigned char* out) {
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
  if (loop_ == simd::Loop::Avx2) simd::avx2_big5_text(p, end, out, after_cr, pairs);
  big5_text_blocks<Block>(p, end, out, after_cr, pairs);
  while (p < end) {
    if (*p >= kBig5LeadByte && p + 1 == end) {  // its trail byte is in the next piece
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
