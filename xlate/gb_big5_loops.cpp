#include "gb_big5_loops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "byte_blocks.h"
#include "ztx_document.h"

namespace xlate {
namespace {

constexpr unsigned char kBig5Lead = 0xA1;

unsigned char* put_code(zt::Code code, unsigned char* out) {
  *out++ = zt::high_byte(code);
  *out++ = zt::low_byte(code);
  return out;
}

// Where a conversion writes as many bytes as it reads (every single byte
// copied, every character two bytes for two), a block of 16 bytes is copied
// whole and its characters are then written over their places. `lead` is the
// lowest first byte; `other` marks the single bytes that the caller handles
// itself: the block is done up to the first of them, and the function
// returns whether there was one. A character that begins at byte 15 is taken
// whole, its second byte from the next block.
template <class Other>
bool map_block(const unsigned char*& in, unsigned char*& out, const std::uint16_t* pairs,
               unsigned char lead, Other other) {
  const blocks::Block b(in);
  const unsigned leads = b.at_least(lead);
  const unsigned seconds = blocks::second_bytes(leads);
  const unsigned others = other(b) & ~seconds;
  b.store(out);
  unsigned firsts = leads & ~seconds;
  std::size_t size = blocks::kWidth + ((firsts >> 15) & 1u);
  if (others != 0) {
    const auto first_other = static_cast<unsigned>(std::countr_zero(others));
    // No character spans it (it is no second byte).
    firsts &= static_cast<unsigned>((std::uint64_t{1} << first_other) - 1);
    size = first_other;
  }
  // At most eight characters begin in 16 bytes: eight lookups, without a
  // branch on how many there are (one that is not there looks up byte 0 and
  // writes into a spare word).
  std::uint16_t spare = 0;
  for (int j = 0; j < 8; ++j) {
    const bool there = firsts != 0;
    const auto k = static_cast<std::size_t>(std::countr_zero(firsts | 0x10000u)) & 0xFu;
    std::uint16_t key = 0;
    std::memcpy(&key, in + k, sizeof key);
    unsigned char* const to = there ? out + k : reinterpret_cast<unsigned char*>(&spare);
    std::memcpy(to, pairs + key, sizeof key);
    firsts &= firsts - 1;
  }
  in += size;
  out += size;
  return others != 0;
}

}  // namespace

GbToBig5::GbToBig5(const G2BCODE& table, bool ztx_document)
    : big5_of_(table.big5_codes()),
      big5_pairs_(table.big5_pairs()),
      ztx_(ztx_document),
      header_left_(ztx_document ? kZtxHeaderSize : 0) {}

unsigned char* GbToBig5::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // In locals: the byte stores through `out` could otherwise alias the
  // members and force a reload after each one.
  const zt::Code* const big5_of = big5_of_;
  const std::uint16_t* const big5_pairs = big5_pairs_;
  const bool ztx = ztx_;
  const auto convert = [big5_of, ztx](unsigned char lead, unsigned char trail, unsigned char* to) {
    zt::Code code = zt::code_of(lead, trail);
    if (ztx) zt::ZTXTOGB(code);
    return put_code(big5_of[code], to);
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
  // The word processor ends a line with a lone CR: a document's CR stops the
  // copy, to be written as CR LF.
  const auto text_stop = [](const blocks::Block& b) { return b.at_least(zt::kLeadByte); };
  const auto document_stop = [](const blocks::Block& b) {
    return b.at_least(zt::kLeadByte) | b.equal(zt::kCR);
  };
  const auto no_other = [](const blocks::Block&) { return 0u; };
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
    // Characters of GB text a block at a time, while the block's last
    // character ends in bytes we have (a document's codes go through
    // ZTXTOGB first).
    if (!ztx && end - p > static_cast<std::ptrdiff_t>(blocks::kWidth)) {
      map_block(p, out, big5_pairs, zt::kLeadByte, no_other);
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

Big5ToGb::Big5ToGb(const G2BCODE& table) : gb_of_(table.gb_codes()), gb_pairs_(table.gb_pairs()) {}

unsigned char* Big5ToGb::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // In locals: the byte stores through `out` could otherwise alias the
  // members and force a reload after each one.
  const zt::Code* const gb_of = gb_of_;
  const std::uint16_t* const gb_pairs = gb_pairs_;
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  bool after_cr = after_cr_;
  if (has_lead_ && p < end) {
    out = put_code(gb_of[zt::code_of(lead_, *p++)], out);
    has_lead_ = false;
  }
  const auto copied = [](unsigned char b) { return b >= 0x20 && b < kBig5Lead; };
  const auto not_copied = [](const blocks::Block& b) {
    return b.below(0x20) | b.at_least(kBig5Lead);
  };
  const auto control = [](const blocks::Block& b) { return b.below(0x20); };
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x20) {
      // Control bytes: a line end is kept as CR, the others dropped.
      for (; p < end && *p < 0x20; ++p) {
        if (*p == zt::kCR || (*p == zt::kLF && !after_cr)) *out++ = zt::kCR;
        after_cr = *p == zt::kCR;
      }
      continue;
    }
    after_cr = false;
    if (p + 1 == end) {
      if (b < kBig5Lead) {
        *out++ = b;
      } else {  // its trail byte is in the next piece
        lead_ = b;
        has_lead_ = true;
      }
      ++p;
      break;
    }
    if (copied(b) && copied(p[1])) {
      // A run of bytes 0x20 to 0xA0, copied a block at a time.
      const std::size_t n = blocks::copy_until(p, end, out, not_copied);
      p += n;
      out += n;
    } else if (end - p > static_cast<std::ptrdiff_t>(blocks::kWidth)) {
      // Characters: a block at a time, up to a control byte, while the
      // block's last character ends in bytes we have.
      while (end - p > static_cast<std::ptrdiff_t>(blocks::kWidth) &&
             !map_block(p, out, gb_pairs, kBig5Lead, control)) {
      }
    } else {
      // One character, without a branch on its kind: a byte copied, or a
      // character looked up.
      const zt::Code gb = gb_of[zt::code_of(b, p[1])];
      const bool pair = b >= kBig5Lead;
      out[0] = pair ? zt::high_byte(gb) : b;
      out[1] = zt::low_byte(gb);
      out += 1 + static_cast<int>(pair);
      p += 1 + static_cast<int>(pair);
    }
  }
  after_cr_ = after_cr;
  return out;
}

}  // namespace xlate
