/*
 * Compares the framed banner byte for byte, then runs the opening sequence in a child process to
 * see what it prints and how much standard input it takes.
 */
#include "banner.h"

#include <gtest/gtest.h>

#include "console.h"
#include "testing/in_child.h"

namespace {

TEST(Banner, FramesEveryRowToSixtySixColumns) {
  const std::string banner = zt::builder_banner(
      {"IMTAB2.EXE Version 1.2", "Warning: IMTAB2.EXE do not have sorting ability!"});
  const std::string stars(66, '*');
  const std::string blank = "*" + std::string(64, ' ') + "*";
  // A text row is "* ", the text padded to 62 columns, then " *": the first text has 22
  // characters, hence 40 spaces.
  EXPECT_EQ(banner, stars + "\n" + blank + "\n" + "* IMTAB2.EXE Version 1.2" +
                        std::string(40, ' ') + " *\n" +
                        "* Warning: IMTAB2.EXE do not have sorting ability!               *\n" +
                        blank + "\n" + stars + "\n");
}

TEST(Banner, OpeningSequenceWaitsForAKeyThenEndsTheLine) {
  // A key, a bare line end and end of input must all give the same output.
  for (std::string_view input : {"x\n", "\n", ""}) {
    const auto result = zt::testing::in_child(
        [] {
          zt::opening_sequence({"ROW"});
          std::printf("after");
        },
        input);
    EXPECT_EQ(result.out, zt::builder_banner({"ROW"}) + "\nPress any key to continue...\nafter")
        << "input " << input;
  }
}

TEST(Banner, KeyLineIsConsumedWhole) {
  // The rest of the key's line is not left for the next reader.
  const auto result = zt::testing::in_child(
      [] {
        zt::opening_sequence({"ROW"});
        std::printf("next=%d", zt::stdin_reader().get());
      },
      "yes please\nZ\n");
  // 90 is 'Z'; a leftover "es please" would give 101, the 'e'.
  EXPECT_NE(result.out.find("next=90"), std::string::npos) << result.out;
}

}  // namespace
