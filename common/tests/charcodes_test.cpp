/*
 * Checks the three in-place converters between two-byte codes, GBTOZTX, ZTXTOGB and BIG2ZTV.
 * Tables of hand-picked codes pin the edges of each range and the codes that fall in gaps. Loops
 * over whole grids then show that the mappings are dense, ordered and, for GB, reversible, and a
 * last pass feeds in all 65536 values.
 */
#include "charcodes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using zt::Code;

struct Case {
  Code in;
  Code out;
};

// Converts a copy, because the converters overwrite their argument and the message needs the
// input. EXPECT rather than ASSERT lets the later rows run after a mismatch.
template <typename Fn>
void check_table(Fn convert, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    Code code = c.in;
    convert(code);
    EXPECT_EQ(code, c.out) << std::hex << "in 0x" << c.in;
  }
}

TEST(Charcodes, GbToZtx) {
  // Each lead byte holds 94 codes, counted from 0xAAC1 for leads 0xA1 to 0xA9 and from 0xB0A1 for
  // leads from 0xB0. So 0xD2BB is 34 * 94 + 26 = 3222 places in, 0xB0A1 + 0xC96 = 0xBD37. Leads
  // 0xAA to 0xAF fall back to 0xAAC1, and 0xA1FF runs on into the next row, giving the same result
  // as 0xA2A1.
  check_table(zt::GBTOZTX, {{0xA1A1, 0xAAC1},
                            {0xA1FE, 0xAB1E},
                            {0xA2A1, 0xAB1F},
                            {0xA3B0, 0xAB8C},
                            {0xA9FE, 0xAE0E},
                            {0xAAA1, 0xAAC1},
                            {0xAFFE, 0xAAC1},
                            {0xB0A1, 0xB0A1},
                            {0xB0FE, 0xB0FE},
                            {0xB1A1, 0xB0FF},
                            {0xD2BB, 0xBD37},
                            {0xF7FE, 0xCB10},
                            {0x4142, 0xFFFF},
                            {0xA1A0, 0xFFFF},
                            {0xA9FF, 0xFFFF},
                            {0xB0A0, 0xFFFF},
                            {0xF8A1, 0xFFFF},
                            {0xFFFF, 0xFFFF},
                            {0xA1FF, 0xAB1F}});
}

TEST(Charcodes, ZtxToGb) {
  // Codes just past the last character of each range, 0xAE0F to 0xAF4E and 0xCB11 to 0xCBB6, give
  // 0xA1A1; one step further gives 0xFFFF.
  check_table(zt::ZTXTOGB, {{0xAAC1, 0xA1A1},
                            {0xAB1E, 0xA1FE},
                            {0xAB1F, 0xA2A1},
                            {0xAE0E, 0xA9FE},
                            {0xAE0F, 0xA1A1},
                            {0xAF4E, 0xA1A1},
                            {0xAF4F, 0xFFFF},
                            {0xB0A0, 0xFFFF},
                            {0xB0A1, 0xB0A1},
                            {0xB0FF, 0xB1A1},
                            {0xBD37, 0xD2BB},
                            {0xC3FF, 0xE4E7},
                            {0xCB10, 0xF7FE},
                            {0xCB11, 0xA1A1},
                            {0xCBB6, 0xA1A1},
                            {0xCBB7, 0xFFFF},
                            {0x1234, 0xFFFF}});
}

TEST(Charcodes, Big5ToZtv) {
  // A lead has 63 + 94 = 157 trails, 0x40 to 0x7E and 0xA1 to 0xFE, which close up: 0xA1A1
  // directly follows 0xA17E. Thus 0xA440 is 3 * 157 = 471 places in, 0xA317.
  check_table(zt::BIG2ZTV, {{0xA140, 0xA140},
                            {0xA17E, 0xA17E},
                            {0xA1A1, 0xA17F},
                            {0xA1FE, 0xA1DC},
                            {0xA240, 0xA1DD},
                            {0xA440, 0xA317},
                            {0xC940, 0xB9C8},
                            {0xF9FE, 0xD7D4},
                            {0xA13F, 0xFFFF},
                            {0xF9FF, 0xFFFF},
                            {0xFA40, 0xFFFF},
                            {0xA23F, 0xA1DC}});
}

TEST(Charcodes, ZtxToGbUndoesGbToZtxOnEveryGbCode) {
  int checked = 0;
  for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
    // These leads all convert to 0xAAC1, which comes back as 0xA1A1, so they cannot survive the
    // round trip.
    if (lead >= 0xAA && lead <= 0xAF) continue;
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const Code gb = zt::code_of(lead, trail);
      Code code = gb;
      zt::GBTOZTX(code);
      zt::ZTXTOGB(code);
      ASSERT_EQ(code, gb) << std::hex << gb;
      ++checked;
    }
  }
  // 9 leads and 72 leads of 94 codes each.
  EXPECT_EQ(checked, 846 + 6768);
}

TEST(Charcodes, GbToZtxIsGapFreeAndOrdered) {
  // The valid GB codes map onto the two ZTX ranges without gaps, in GB order.
  Code expected = 0xAAC1;
  for (unsigned lead = 0xA1; lead <= 0xA9; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      Code code = zt::code_of(lead, trail);
      zt::GBTOZTX(code);
      // The macro evaluates its arguments once, so the increment moves one step for each code.
      ASSERT_EQ(code, expected++);
    }
  EXPECT_EQ(expected, 0xAE0F);
  expected = 0xB0A1;
  for (unsigned lead = 0xB0; lead <= 0xF7; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      Code code = zt::code_of(lead, trail);
      zt::GBTOZTX(code);
      ASSERT_EQ(code, expected++);
    }
  EXPECT_EQ(expected, 0xCB11);
}

TEST(Charcodes, Big5ToZtvCoversTheGridInOrder) {
  Code expected = zt::ZTVBG;
  for (unsigned lead = 0xA1; lead <= 0xF9; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail >= 0x7F && trail <= 0xA0) continue;
      Code code = zt::code_of(lead, trail);
      zt::BIG2ZTV(code);
      ASSERT_EQ(code, expected++) << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(expected, zt::ZTVEND + 1);
}

TEST(Charcodes, EveryCodeOutsideTheSourceRangesIsNoCharacter) {
  // The counter is wider than 16 bits; a 16-bit one would wrap at 0xFFFF and never end the loop.
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const auto in = static_cast<Code>(value);
    Code gb = in, ztx = in, big = in;
    zt::GBTOZTX(gb);
    zt::ZTXTOGB(ztx);
    zt::BIG2ZTV(big);
    const bool gb_range = in >= 0xA1A1 && in <= 0xF7FE;
    const bool ztx_range = (in >= 0xAAC1 && in <= 0xAF4E) || (in >= 0xB0A1 && in <= 0xCBB6);
    const bool big_range = in >= zt::BIGBG && in <= zt::BIGEND;
    // Checked one way only: codes inside the range may also be refused, as 0xA9FF is.
    if (!gb_range) {
      ASSERT_EQ(gb, zt::kNoCharacter);
    }
    if (!ztx_range) {
      ASSERT_EQ(ztx, zt::kNoCharacter);
    }
    // Checked both ways: inside the range even a trail off the grid, such as 0xA23F, gives a code.
    ASSERT_EQ(big == zt::kNoCharacter, !big_range) << std::hex << value;
    if (big_range) {
      ASSERT_TRUE(big >= zt::ZTVBG && big <= zt::ZTVEND);
    }
  }
}

}  // namespace
