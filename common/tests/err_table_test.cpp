/*
 * Checks the message table: how its slots are filled, how long a message may be, and what Show
 * prints. Show runs in a child process, where the text "back" after it proves that it returned.
 */
#include "err_table.h"

#include <gtest/gtest.h>

#include "console.h"
#include "testing/in_child.h"

namespace {

TEST(ErrTable, FillsSlotsInOrderAndLeavesTheRestEmpty) {
  const zt::ERR err{"first", "second"};
  EXPECT_EQ(err.ErrStr[0], "first");
  EXPECT_EQ(err.ErrStr[1], "second");
  // Unused slots hold no string at all, which differs from holding an empty one.
  for (int i = 2; i < zt::ERR::kSlots; ++i) EXPECT_FALSE(err.ErrStr[static_cast<std::size_t>(i)]);
}

// Show reports and gives the program back to its caller, which ends it.
TEST(ErrTable, ShowEndsAnOpenLineThenPrintsTheMessage) {
  const auto result = zt::testing::in_child([] {
    const zt::ERR err{"zero", "one"};
    zt::say("Reading data...");
    err.Show(1);
    zt::say("back");
  });
  // Show puts a line end before the message whatever came earlier, hence the empty line in the
  // next test.
  EXPECT_EQ(result.out, "Reading data...\none\nback");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(ErrTable, ShowAfterALineEndLeavesOneEmptyLine) {
  const auto result = zt::testing::in_child([] {
    const zt::ERR err{"zero"};
    zt::say_line("Total line= 3");
    err.Show(0);
    zt::say("back");
  });
  EXPECT_EQ(result.out, "Total line= 3\n\nzero\nback");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(ErrTable, MessagesAreCutAtSeventyNineCharacters) {
  const zt::ERR err{std::string(100, 'm')};
  EXPECT_EQ(err.ErrStr[0]->size(), 79u);
}

}  // namespace
