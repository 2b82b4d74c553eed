/*
 * Compares the encoder's HZ output byte for byte with expected strings, for plain GB text and for
 * ZTX document bodies, then measures line lengths over a long generated mix. Both tables go
 * through check, which wants the same output however the input is cut. The expected strings rest
 * on a few rules: a character is its code less 0x8080 inside ~{ ~}, a tilde is doubled, and a line
 * holds at most 79 bytes, with the closing ~} counted in.
 */
#include "hz_encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "coder_helpers.h"

namespace xlate {
namespace {

using testing::encode;
using testing::times;

struct Case {
  const char* what;
  std::string input;
  std::string hz;
};

// Every case is also fed one byte at a time and in parts of 7 bytes: the
// output must not depend on where the input's buffers end.
void check(const Case& c, bool ztx) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(encode(c.input, ztx), c.hz);
  EXPECT_EQ(encode(c.input, ztx, 1), c.hz);
  EXPECT_EQ(encode(c.input, ztx, 7), c.hz);
}

TEST(HzEncoder, GbText) {
  const std::string gb = "\xB0\xA1";  // one Chinese character, HZ "0!"
  // The break comes before whatever would pass 79 bytes: 37 characters take 2 + 74 + 2 = 78, so
  // the 38th opens a new line, and 73 letters plus ~{0!~} make exactly 79. The subtraction is on
  // the whole 16-bit code and wraps: 0x7F41 less 0x8080 is 0xFEC1, and 0xB00A gives 0x2F8A, a
  // slash and 0x8A.
  const Case cases[] = {
      {"empty", "", ""},
      {"run between letters", "A" + gb + "B", "A~{0!~}B"},
      {"run closed before a copied line end", gb + "\r\n", "~{0!~}\r\n"},
      {"line end resets the count", times("x", 79) + "\n" + times("x", 79),
       times("x", 79) + "\n" + times("x", 79)},
      {"80 letters", times("x", 80), times("x", 79) + "\n" + "x"},
      {"40 characters", times(gb, 40), "~{" + times("0!", 37) + "~}\n~{" + times("0!", 3) + "~}"},
      {"73 letters, two characters", times("x", 73) + gb + gb, times("x", 73) + "~{0!~}\n~{0!~}"},
      {"74 letters, one character", times("x", 74) + gb, times("x", 74) + "\n~{0!~}"},
      {"tilde doubled", "a~b", "a~~b"},
      {"tilde after a run", gb + "~", "~{0!~}~~"},
      {"tilde fits at 77", times("x", 77) + "~", times("x", 77) + "~~"},
      {"tilde moves on at 78", times("x", 78) + "~", times("x", 78) + "\n~~"},
      {"tildes fill a line", times("~", 40), times("~~", 39) + "\n~~"},
      {"16-bit subtraction borrows", "\x7F\x41", "~{\xFE\xC1~}"},
      {"lead byte 0x80 with a low trail", std::string("\x81\x40", 2),
       std::string("~{\x00\xC0~}", 6)},
      {"cut-off character dropped", "A\xB0", "A"},
      {"cut-off character after a run", gb + "\xB0", "~{0!~}"},
      {"8-bit pair any trail borrows", "\xB0\x0A", "~{/\x8A~}"},
  };
  for (const Case& c : cases) check(c, false);
}

TEST(HzEncoder, ZtxBody) {
  // A backslash vanishes before a second backslash, before a code and at the end of input, but
  // stays before other bytes. Kept, it counts as a byte of its own, so a break can part it from
  // its letter: after 78 letters it is the 79th byte and q moves down. Closing the run costs room
  // as well: 70 letters and two codes in one run would take 78 bytes, in two runs 82. LF doesn't
  // reset the count here as it does in GB text.
  const Case cases[] = {
      {"escapes, CR and codes",
       "a\\\\b\\\xB0\xA1"
       "c\r\xAA\xC1",
       "a\\b~{0!~}c\r\n~{!!~}"},
      {"symbol without GB counterpart", "\xAE\x0F\xCB\x11\xCB\xB6", "~{!!!!!!~}"},
      {"first symbol row", "\xAB\x1F", "~{\"!~}"},
      {"invalid internal code", std::string("\x80\x00", 2), "~{\x7F\x7F~}"},
      {"backslash before a letter", "\\q", "\\q"},
      {"backslash before CR", "\\\r", "\\\r\n"},
      {"backslash before tilde", "\\~", "\\~~"},
      {"backslash at the end", "a\\", "a"},
      {"escaped code drops the backslash", "\\\xB0\xA1", "~{0!~}"},
      // The backslash closes an open run: the escaped code opens a new one.
      {"escaped code after a code", "\xB0\xA1\\\xB0\xA1", "~{0!~}~{0!~}"},
      {"escaped code between codes", "\xB0\xA1\\\xB0\xA1\xB0\xA1", "~{0!~}~{0!0!~}"},
      {"escaped code near the end of a line", times("x", 70) + "\xB0\xA1\\\xB0\xA1",
       times("x", 70) + "~{0!~}\n~{0!~}"},
      {"escaped codes in a row", times("\\\xB0\xA1", 14), times("~{0!~}", 13) + "\n~{0!~}"},
      {"escaped pair at a full line", times("x", 79) + "\\q" + times("y", 78),
       times("x", 79) + "\n\\q" + times("y", 77) + "\ny"},
      {"escaped pair at 78", times("x", 78) + "\\q", times("x", 78) + "\\\nq"},
      {"LF is a plain character", times("x", 78) + "\ny", times("x", 78) + "\n\ny"},
      {"cut-off code", "a\xB0", "a"},
      {"tilde", "~", "~~"},
  };
  for (const Case& c : cases) check(c, true);
}

// No output line (between CR or LF) is longer than 79 bytes, whatever mix of
// letters, tildes and characters comes.
TEST(HzEncoder, LinesNeverExceed79Bytes) {
  std::string input;
  const std::string pieces[] = {"x", "~", "\xB0\xA1", "\\q", "\\\\", "\xAA\xC1"};
  unsigned seed = 7;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The fixed seed gives the same text on each run; the index comes from the upper bits because
    // the low bits of such a generator repeat after a short period.
    input += pieces[(seed >> 16) % 6];
  }
  for (const bool ztx : {false, true}) {
    const std::string hz = encode(input, ztx);
    std::size_t longest = 0, line = 0;
    for (const char c : hz) {
      line = (c == '\n' || c == '\r') ? 0 : line + 1;
      longest = std::max(longest, line);
    }
    // Equality also fails an encoder that breaks too early, since some line has to reach the full
    // 79 bytes.
    EXPECT_EQ(longest, 79u) << (ztx ? "ztx" : "gb");
  }
}

}  // namespace
}  // namespace xlate
