// The lookups over the generated tables; the reverse ones are built once,
// at their first use, as one flat array for the Basic Multilingual Plane
// (where every character of both sets lies).
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "unicode_maps.h"

namespace xlate::unicode_maps {
namespace {

using Reverse = std::array<std::uint16_t, 0x10000>;

// Closes the gap between the two trail ranges: 0x40 to 0x7E become 0 to 62, and 0xA1 to 0xFE
// become 63 to 156. A trail inside the gap must be rejected before the call.
unsigned trail_index(unsigned trail) {
  return trail < 0xA1 ? trail - 0x40 : trail - 0xA1 + 63;
}

// Turns each index of the forward table back into its code. For BIG5, index 157 is lead 0x82 with
// trail 0x40. Characters that no code reaches keep the 0 from the initialisation.
Reverse reverse_of(const std::uint16_t* forward, std::size_t size, unsigned first_lead,
                   unsigned trails, unsigned (*trail_at)(unsigned),
                   std::span<const std::uint16_t> one_way) {
  Reverse reverse{};
  // Backwards, so that a character with two codes gets the first.
  for (std::size_t k = size; k-- > 0;) {
    if (forward[k] == 0) continue;
    const unsigned lead = first_lead + static_cast<unsigned>(k / trails);
    const unsigned trail = trail_at(static_cast<unsigned>(k % trails));
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    // A one-way code is still read by the forward table but must not be written, so the
    // character's entry is left to its other code.
    if (std::find(one_way.begin(), one_way.end(), code) != one_way.end()) continue;
    reverse[forward[k]] = code;
  }
  return reverse;
}

unsigned gb_trail(unsigned k) {
  return kGbFirst + k;
}
unsigned big5_trail(unsigned k) {
  return k < 63 ? 0x40 + k : 0xA1 + (k - 63);
}

}  // namespace

std::uint16_t gb_to_unicode(unsigned lead, unsigned trail) {
  if (lead < kGbFirst || lead > 0xFE || trail < kGbFirst || trail > 0xFE) return 0;
  // B0A1 is at 15 * 94 + 0 = 1410. The check above keeps the index inside the table.
  return kGbToUnicode[(lead - kGbFirst) * kGbTrails + (trail - kGbFirst)];
}

std::uint16_t big5_to_unicode(unsigned lead, unsigned trail) {
  const bool trail_ok = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
  if (lead < kBig5FirstLead || lead > 0xFE || !trail_ok) return 0;
  return kBig5ToUnicode[(lead - kBig5FirstLead) * kBig5Trails + trail_index(trail)];
}

// The array is static, so the pointer stays valid for the rest of the program, and C++ guarantees
// a single initialisation even if threads make the first call together.
const std::uint16_t* gb_codes() {
  static const Reverse reverse = reverse_of(kGbToUnicode, std::size(kGbToUnicode), kGbFirst,
                                            kGbTrails, gb_trail, {kGbOneWay, kGbOneWaySize});
  return reverse.data();
}

const std::uint16_t* big5_codes() {
  static const Reverse reverse =
      reverse_of(kBig5ToUnicode, std::size(kBig5ToUnicode), kBig5FirstLead, kBig5Trails, big5_trail,
                 {kBig5OneWay, kBig5OneWaySize});
  return reverse.data();
}

std::uint16_t unicode_to_gb(char32_t c) {
  return c < 0x10000 ? gb_codes()[c] : 0;
}

std::uint16_t unicode_to_big5(char32_t c) {
  return c < 0x10000 ? big5_codes()[c] : 0;
}

}  // namespace xlate::unicode_maps
