// The two conversion loops of menu entries 2 and 3, as coders that take the
// input in pieces of any size: feed(bytes, out) writes what those bytes give
// at out (at most max_output(bytes.size()) bytes) and returns the end of it.
// A lead byte at the end of a piece waits for its trail byte in the next one;
// at the end of the input it is dropped. The table is G2BCODE, or anything
// else with its G2B and B2G (the fuzzer's literal scan).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "charcodes.h"
#include "ztx_document.h"

namespace xlate {

inline unsigned char* put_code(zt::Code code, unsigned char* out) {
  *out++ = zt::high_byte(code);
  *out++ = zt::low_byte(code);
  return out;
}

// Entry 2: GB text, or a ZTX document (its header skipped), to BIG5.
template <typename Table>
class GbToBig5 {
 public:
  GbToBig5(const Table& table, bool ztx_document)
      : table_(table), ztx_(ztx_document), header_left_(ztx_document ? kZtxHeaderSize : 0) {}
  static constexpr std::size_t max_output(std::size_t in) { return 2 * in + 2; }

  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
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
    while (p < end) {
      const unsigned char byte = *p++;
      if (byte < 0x7F) {
        *out++ = byte;
        // The word processor ends a line with a lone CR.
        if (ztx_ && byte == '\r') *out++ = '\n';
      } else if (p == end) {
        lead_ = byte;
        has_lead_ = true;
      } else {
        out = convert(byte, *p++, out);
      }
    }
    return out;
  }

 private:
  unsigned char* convert(unsigned char lead, unsigned char trail, unsigned char* out) const {
    zt::Code code = zt::code_of(lead, trail);
    if (ztx_) zt::ZTXTOGB(code);
    table_.G2B(code);  // a character not in the table becomes its substitute
    return put_code(code, out);
  }

  const Table& table_;
  bool ztx_;
  std::uint64_t header_left_;
  unsigned char lead_ = 0;
  bool has_lead_ = false;
};

// Entry 3: BIG5 text to GB. Every line end becomes CR: CR LF keeps its CR, a
// LF that does not follow a single-byte CR (a Unix line end) is written as
// CR. Other control bytes are dropped; bytes 0x20 to 0xA0 are copied.
template <typename Table>
class Big5ToGb {
 public:
  explicit Big5ToGb(const Table& table) : table_(table) {}
  static constexpr std::size_t max_output(std::size_t in) { return in + 2; }

  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
    const unsigned char* p = bytes.data();
    const unsigned char* const end = p + bytes.size();
    if (has_lead_ && p < end) {
      out = convert(lead_, *p++, out);
      has_lead_ = false;
    }
    while (p < end) {
      const unsigned char byte = *p++;
      if (byte >= 0xA1) {
        if (p == end) {
          lead_ = byte;
          has_lead_ = true;
        } else {
          out = convert(byte, *p++, out);
        }
      } else if (byte >= 0x20 || byte == '\r') {
        *out++ = byte;
      } else if (byte == '\n' && !after_cr_) {
        *out++ = '\r';
      }
      after_cr_ = byte == '\r';
    }
    return out;
  }

 private:
  unsigned char* convert(unsigned char lead, unsigned char trail, unsigned char* out) const {
    zt::Code code = zt::code_of(lead, trail);
    table_.B2G(code);  // a character not in the table becomes its substitute
    return put_code(code, out);
  }

  const Table& table_;
  unsigned char lead_ = 0;
  bool has_lead_ = false;
  bool after_cr_ = false;  // the last byte was a single-byte CR
};

}  // namespace xlate
