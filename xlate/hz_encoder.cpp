#include "hz_encoder.h"

namespace xlate {

CVTCODE::CVTCODE(bool ztx_document) : ztx_document_(ztx_document) {}

unsigned char* CVTCODE::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // The writer works on a local copy: the byte stores through its pointer
  // could otherwise alias its members and force a reload after each one.
  Writer w = writer_;
  w.p = out;
  if (ztx_document_) {
    ztx_.feed(bytes, w);
    writer_ = w;
    return w.p;
  }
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
      // The rest of the run, while the line has room for it and its "~}".
      while (i + 1 < n && bytes[i] >= 0x7F && w.count + 4 <= Length) {
        const auto hz = static_cast<zt::Code>(zt::code_of(bytes[i], bytes[i + 1]) - 0x8080);
        *w.p++ = zt::high_byte(hz);
        *w.p++ = zt::low_byte(hz);
        w.count += 2;
        i += 2;
      }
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
  writer_ = w;
  return w.p;
}

unsigned char* CVTCODE::finish(unsigned char* out) {
  writer_.p = out;
  if (writer_.ChFlag) writer_.EndCh();
  return writer_.p;
}

}  // namespace xlate
