// XLATE's conversions read one byte at a time, step by step as the product
// describes them (with the suite's mends): the reference that the fast
// coders are held to, byte for byte, by the unit tests and every fuzz
// target. Slow on purpose; not part of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "charcodes.h"
#include "ztx_document.h"

namespace xlate::reference {

using Bytes = std::vector<unsigned char>;

// Menu entry 0: HZ text to GB.
Bytes hz_to_gb(std::span<const unsigned char> hz);

// Menu entry 1: GB text, or the body of a ZTX document (its header already
// skipped), to HZ. A "~" is written "~~".
Bytes to_hz(std::span<const unsigned char> input, bool ztx_document);

// Menu entry 2: GB text, or a whole ZTX document (header included), to BIG5.
// Table: anything with G2B(code&).
template <class Table>
Bytes gb_to_big5(const Table& table, std::span<const unsigned char> input, bool ztx_document) {
  Bytes out;
  std::size_t i = ztx_document ? std::min<std::size_t>(kZtxHeaderSize, input.size()) : 0;
  while (i < input.size()) {
    const unsigned char b = input[i++];
    if (b < zt::kLeadByte) {
      out.push_back(b);
      if (ztx_document && b == zt::kCR) out.push_back(zt::kLF);
      continue;
    }
    if (i == input.size()) break;  // a lone first byte is dropped
    zt::Code code = zt::code_of(b, input[i++]);
    if (ztx_document) zt::ZTXTOGB(code);
    table.G2B(code);
    out.push_back(zt::high_byte(code));
    out.push_back(zt::low_byte(code));
  }
  return out;
}

// Menu entry 3: BIG5 text to GB. Table: anything with B2G(code&).
template <class Table>
Bytes big5_to_gb(const Table& table, std::span<const unsigned char> input) {
  Bytes out;
  bool after_cr = false;  // the last byte was a single-byte CR
  std::size_t i = 0;
  while (i < input.size()) {
    const unsigned char b = input[i++];
    if (b >= zt::kBig5LeadByte) {
      if (i == input.size()) break;  // a lone first byte is dropped
      zt::Code code = zt::code_of(b, input[i++]);
      table.B2G(code);
      out.push_back(zt::high_byte(code));
      out.push_back(zt::low_byte(code));
      after_cr = false;
      continue;
    }
    if (b >= 0x20 || b == zt::kCR) {
      out.push_back(b);
    } else if (b == zt::kLF && !after_cr) {
      out.push_back(zt::kCR);  // a Unix line end
    }
    after_cr = b == zt::kCR;
  }
  return out;
}

// Menu entry 4: the length of each piece, the last one included (it may be
// empty), with the given limits.
std::vector<std::size_t> piece_lengths(std::span<const unsigned char> input,
                                       std::uint64_t soft_limit, std::uint64_t hard_limit);

}  // namespace xlate::reference
