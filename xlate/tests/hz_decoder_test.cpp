/*
 * Decodes short HZ strings and compares them with fixed GB bytes, then sends a longer GB text
 * through the encoder and back. The table expects one answer from all three calls per case, so an
 * open ~{ run or a half-read pair must not change the result.
 */
#include "hz_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "coder_helpers.h"

namespace xlate {
namespace {

using testing::decode;
using testing::encode;
using testing::times;

TEST(HzDecoder, Cases) {
  struct Case {
    std::string hz;
    std::string gb;
  };
  // Between ~{ and ~} a pair gains 0x8080 as one 16-bit number: 0x3021 gives 0xB0A1, and 0x3090
  // gives 0xB110 because the trail carries into the lead. CR LF inside a run is a pair too, 0x0D0A
  // to 0x8D8A.
  const Case cases[] = {
      {"A~{0!~}B",
       "A\xB0\xA1"
       "B"},
      {"a~~b", "a~b"},
      {"a~}b", "ab"},
      {"a~\nb", "ab"},
      {"~{0!~{0!~}x", "\xB0\xA1\xB0\xA1x"},
      {"~{0!~xy", "\xB0\xA1y"},
      {"~{0!\r\n~}", "\xB0\xA1\x8D\x8A"},
      {"~{0", ""},
      {"~", ""},
      {"a~", "a"},
      {"~{~}", ""},
      {"~{~~0!", "0!"},
      {"~{0\x90", "\xB1\x10"},
      {"~{\x7F\x7F~}", "\xFF\xFF"},
      {"plain\r\n\xB0\xA1 8-bit\n", "plain\r\n\xB0\xA1 8-bit\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(decode(c.hz), c.gb);
    EXPECT_EQ(decode(c.hz, 1), c.gb);
    EXPECT_EQ(decode(c.hz, 3), c.gb);
  }
}

// GB text with CR LF line ends comes back whole once the encoder's own line
// breaks (lone LF bytes) are taken out.
TEST(HzDecoder, UndoesTheEncoder) {
  std::string gb;
  for (int line = 0; line < 300; ++line) {
    for (int i = 0; i < line % 97; ++i) {
      if (i % 11 == 3) {
        gb += "~";
      } else if (i % 3 == 0) {
        gb += "w";
      } else {
        // Leads stay in 0xB0 to 0xF7 and trails in 0xA1 to 0xFE, so the filter below can't take
        // half a character for a CR or LF.
        gb += static_cast<char>(0xB0 + (line + i) % 72);
        gb += static_cast<char>(0xA1 + (line * 7 + i) % 94);
      }
    }
    gb += "\r\n";
  }
  const std::string hz = encode(gb, false);
  std::string back = decode(hz);
  std::string without_breaks;
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i] == '\n' && (i == 0 || back[i - 1] != '\r')) continue;
    without_breaks += back[i];
  }
  EXPECT_NE(back, without_breaks);  // the encoder did break long lines
  EXPECT_EQ(without_breaks, gb);
}

}  // namespace
}  // namespace xlate
