// The two conversion loops of menu entries 2 and 3, over any byte source
// (get(): a byte, or -1 at the end) and byte sink (put(byte)), so tests run
// them on strings and XLATE on its files. The table is G2BCODE, or anything
// else with its G2B and B2G (the fuzzer's literal scan).
#pragma once

#include <cstdint>

#include "charcodes.h"
#include "ztx_document.h"

namespace xlate {

// GB text, or the body of a ZTX document, to BIG5. A lone first byte of a
// two-byte code at the end is dropped.
template <typename Table, typename Source, typename Sink>
void gb_to_big5(const Table& table, Source& in, Sink& out, bool ztx_document) {
  if (ztx_document) {
    for (std::uint64_t i = 0; i < kZtxHeaderSize; ++i) {  // the header is skipped
      if (in.get() < 0) return;
    }
  }
  for (int byte = in.get(); byte >= 0; byte = in.get()) {
    if (byte < 0x7F) {
      out.put(static_cast<unsigned char>(byte));
      // The word processor ends a line with a lone CR.
      if (ztx_document && byte == '\r') out.put('\n');
      continue;
    }
    const int trail = in.get();
    if (trail < 0) return;
    zt::Code code = zt::code_of(static_cast<unsigned>(byte), static_cast<unsigned>(trail));
    if (ztx_document) zt::ZTXTOGB(code);
    table.G2B(code);  // a character not in the table becomes its substitute
    out.put(zt::high_byte(code));
    out.put(zt::low_byte(code));
  }
}

// BIG5 text to GB. Control bytes other than CR are dropped, so a CR LF line
// end keeps only its CR.
template <typename Table, typename Source, typename Sink>
void big5_to_gb(const Table& table, Source& in, Sink& out) {
  for (int byte = in.get(); byte >= 0; byte = in.get()) {
    if (byte >= 0xA1) {
      const int trail = in.get();
      if (trail < 0) return;
      zt::Code code = zt::code_of(static_cast<unsigned>(byte), static_cast<unsigned>(trail));
      table.B2G(code);
      out.put(zt::high_byte(code));
      out.put(zt::low_byte(code));
    } else if (byte >= 0x20 || byte == '\r') {
      out.put(static_cast<unsigned char>(byte));
    }
  }
}

}  // namespace xlate
