// The Unicode characters of GB 2312's and BIG5's two-byte codes (generated
// from public mapping data, see tools/gen_unicode_maps), and the reverse
// lookups built from them. Single bytes below 0x80 are ASCII in both sets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xlate::unicode_maps {

// GB 2312: leads and trails 0xA1 to 0xFE, 94 trails a lead. 0 where the
// code is no character.
inline constexpr unsigned kGbFirst = 0xA1;
inline constexpr unsigned kGbTrails = 94;
extern const std::uint16_t kGbToUnicode[94 * 94];

// BIG5: leads 0x81 to 0xFE; trails 0x40 to 0x7E, then 0xA1 to 0xFE.
inline constexpr unsigned kBig5FirstLead = 0x81;
inline constexpr unsigned kBig5Trails = 63 + 94;
extern const std::uint16_t kBig5ToUnicode[126 * 157];

// Codes read as a character that has another code, the one written for it
// (the lists end with a 0).
extern const std::uint16_t kGbOneWay[];
extern const std::size_t kGbOneWaySize;
extern const std::uint16_t kBig5OneWay[];
extern const std::size_t kBig5OneWaySize;

// A code's character, or 0 when the code has none.
std::uint16_t gb_to_unicode(unsigned lead, unsigned trail);
std::uint16_t big5_to_unicode(unsigned lead, unsigned trail);
// A character's code (lead byte high), or 0 when the set has none.
std::uint16_t unicode_to_gb(char32_t c);
std::uint16_t unicode_to_big5(char32_t c);
// The same as flat arrays of 0x10000 entries, one for each character of the
// Basic Multilingual Plane (where every character of both sets lies).
const std::uint16_t* gb_codes();
const std::uint16_t* big5_codes();

}  // namespace xlate::unicode_maps
