#include "gb_big5_loops.h"

#include <algorithm>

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

}  // namespace

GbToBig5::GbToBig5(const G2BCODE& table, bool ztx_document)
    : big5_of_(table.big5_codes()),
      ztx_(ztx_document),
      header_left_(ztx_document ? kZtxHeaderSize : 0) {}

unsigned char* GbToBig5::convert(unsigned char lead, unsigned char trail,
                                 unsigned char* out) const {
  zt::Code code = zt::code_of(lead, trail);
  if (ztx_) zt::ZTXTOGB(code);
  return put_code(big5_of_[code], out);
}

unsigned char* GbToBig5::feed(std::span<const unsigned char> bytes, unsigned char* out) {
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
  while (p < end) {
    const std::size_t n = ztx_ ? blocks::copy_until(p, end, out, document_stop)
                               : blocks::copy_until(p, end, out, text_stop);
    p += n;
    out += n;
    if (p == end) break;
    if (*p == zt::kCR) {  // a document's line end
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

Big5ToGb::Big5ToGb(const G2BCODE& table) : gb_of_(table.gb_codes()) {}

unsigned char* Big5ToGb::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  bool after_cr = after_cr_;
  if (has_lead_ && p < end) {
    out = put_code(gb_of_[zt::code_of(lead_, *p++)], out);
    has_lead_ = false;
  }
  const auto not_copied = [](const blocks::Block& b) {
    return b.below(0x20) | b.at_least(kBig5Lead);
  };
  while (p < end) {
    // Bytes 0x20 to 0xA0, copied (none is a CR).
    const std::size_t n = blocks::copy_until(p, end, out, not_copied);
    if (n > 0) after_cr = false;
    p += n;
    out += n;
    if (p == end) break;
    const unsigned char b = *p;
    if (b >= kBig5Lead) {
      if (p + 1 == end) {  // its trail byte is in the next piece
        lead_ = b;
        has_lead_ = true;
        ++p;
      }
      for (; p + 1 < end && *p >= kBig5Lead; p += 2) {
        out = put_code(gb_of_[zt::code_of(p[0], p[1])], out);
      }
      after_cr = false;
      continue;
    }
    // A control byte: a line end is kept as CR, the others dropped.
    if (b == zt::kCR || (b == zt::kLF && !after_cr)) *out++ = zt::kCR;
    after_cr = b == zt::kCR;
    ++p;
  }
  after_cr_ = after_cr;
  return out;
}

}  // namespace xlate
