#include "charcodes.h"

namespace zt {

// All arithmetic is modulo 65536 and only whole codes are range-tested, so a
// code with a stray trail byte still takes the formula of its range.

void GBTOZTX(Code& code) {
  const unsigned hi = code >> 8;
  if (code >= 0xA1A1 && code <= 0xA9FE) {
    code = static_cast<Code>(code - (hi - 0xA1) * 162 + 0x920);
  } else if (code >= 0xAAA1 && code <= 0xAFFE) {
    code = 0xAAC1;  // unassigned rows become the ideographic space
  } else if (code >= 0xB0A1 && code <= 0xF7FE) {
    code = static_cast<Code>(code - (hi - 0xB0) * 162);
  } else {
    code = kNoCharacter;
  }
}

void ZTXTOGB(Code& code) {
  // The ranges are disjoint, so testing the two gaps last keeps the meaning.
  if (code >= 0xAAC1 && code <= 0xAE0E) {
    const unsigned q = (code - 0xAAC1u) / 94;
    code = static_cast<Code>(code - (0x920 - q * 162));
  } else if (code >= 0xB0A1 && code <= 0xCB10) {
    const unsigned q = (code - 0xB0A1u) / 94;
    code = static_cast<Code>(code + q * 162);
  } else if ((code >= 0xAE0F && code <= 0xAF4E) || (code > 0xCB10 && code < 0xCBB7)) {
    code = 0xA1A1;  // internal codes without a GB character: the ideographic space
  } else {
    code = kNoCharacter;
  }
}

void BIG2ZTV(Code& code) {
  if (code < BIGBG || code > BIGEND) {
    code = kNoCharacter;
    return;
  }
  const unsigned hi = code >> 8;
  const unsigned lo = code & 0xFF;
  // The trail byte is not validated: 0x7F..0xA0 and bytes below 0x40 take the
  // formula of their half all the same.
  const unsigned column = lo < 0x7F ? lo - 0x40 : lo - 0xA1 + 0x3F;
  code = static_cast<Code>((hi - 0xA1) * 157 + column + ZTVBG);
}

}  // namespace zt
