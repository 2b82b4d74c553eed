// Conversions between GB 2312, BIG5 and the word processor's two internal
// codes. Every code is a 16-bit value, lead byte high, as it travels in files.
#pragma once

#include <cstdint>

namespace zt {

using Code = std::uint16_t;

inline constexpr Code kNoCharacter = 0xFFFF;

// A byte of this value or more is the first byte of a two-byte character.
inline constexpr unsigned char kLeadByte = 0x7F;
// In BIG5 text, the same for this value or more.
inline constexpr unsigned char kBig5LeadByte = 0xA1;
// The word that begins each record of GB2BIG.TAB (never a code there).
inline constexpr Code kTableMarker = 0xFFFF;
// The two line-end bytes.
inline constexpr unsigned char kCR = 0x0D;
inline constexpr unsigned char kLF = 0x0A;

// The BIG5 grid and its image in the ZTV internal code.
inline constexpr Code ZTVBG = 0xA140;
inline constexpr Code ZTVEND = 0xD7D4;
inline constexpr Code BIGBG = 0xA140;
inline constexpr Code BIGEND = 0xF9FE;
static_assert(ZTVEND == ZTVBG + (0xF9 - 0xA1) * 157 + 156);

// GB 2312 code to ZTX internal code.
void GBTOZTX(Code& code);
// ZTX internal code to GB 2312 code.
void ZTXTOGB(Code& code);
// BIG5 code to ZTV internal code.
void BIG2ZTV(Code& code);

// A code read from two file bytes, lead byte first.
constexpr Code code_of(unsigned lead, unsigned trail) {
  return static_cast<Code>(((lead & 0xFFu) << 8) | (trail & 0xFFu));
}
constexpr unsigned char high_byte(Code code) {
  return static_cast<unsigned char>(code >> 8);
}
constexpr unsigned char low_byte(Code code) {
  return static_cast<unsigned char>(code & 0xFF);
}

}  // namespace zt
