#include "err_table.h"

#include <gtest/gtest.h>

#include "console.h"
#include "testing/in_child.h"

namespace {

TEST(ErrTable, FillsSlotsInOrderAndLeavesTheRestEmpty) {
  const zt::ERR err{"first", "second"};
  EXPECT_EQ(err.ErrStr[0], "first");
  EXPECT_EQ(err.ErrStr[1], "second");
  for (int i = 2; i < zt::ERR::kSlots; ++i) EXPECT_FALSE(err.ErrStr[static_cast<std::size_t>(i)]);
}

TEST(ErrTable, ShowEndsAnOpenLineThenPrintsTheMessage) {
  const auto result = zt::testing::in_child([] {
    const zt::ERR err{"zero", "one"};
    zt::say("Reading data...");
    err.Show(1);
  });
  EXPECT_EQ(result.out, "Reading data...\none\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST(ErrTable, ShowAfterALineEndLeavesOneEmptyLine) {
  const auto result = zt::testing::in_child([] {
    const zt::ERR err{"zero"};
    zt::say_line("Total line= 3");
    err.Show(0);
  });
  EXPECT_EQ(result.out, "Total line= 3\n\nzero\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST(ErrTable, MessagesAreCutAtSeventyNineCharacters) {
  const zt::ERR err{std::string(100, 'm')};
  EXPECT_EQ(err.ErrStr[0]->size(), 79u);
}

}  // namespace
