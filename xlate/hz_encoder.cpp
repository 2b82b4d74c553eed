#include "hz_encoder.h"

namespace xlate {

CVTCODE::CVTCODE(bool ztx_document) : ztx_document_(ztx_document) {}

unsigned char* CVTCODE::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  writer_.p = out;
  if (ztx_document_) {
    ztx_.feed(bytes, writer_);
    return writer_.p;
  }
  Writer& w = writer_;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  if (gb_.in_code && n > 0) {
    w.code(zt::code_of(gb_.lead, bytes[0]));
    gb_.in_code = false;
    i = 1;
  }
  while (i < n) {
    const unsigned char b = bytes[i];
    if (b >= 0x7F) {
      if (i + 1 == n) {
        gb_.in_code = true;
        gb_.lead = b;
        break;
      }
      w.code(zt::code_of(b, bytes[i + 1]));
      i += 2;
      continue;
    }
    if (b == '\r' || b == '\n') {
      w.copied_line_end(b);
    } else if (!w.ChFlag && b != '~' && w.count < Length) {
      // The common case: plain text on a line with room.
      *w.p++ = b;
      ++w.count;
    } else {
      w.single(b);
    }
    ++i;
  }
  return w.p;
}

unsigned char* CVTCODE::finish(unsigned char* out) {
  writer_.p = out;
  if (writer_.ChFlag) writer_.EndCh();
  return writer_.p;
}

}  // namespace xlate
