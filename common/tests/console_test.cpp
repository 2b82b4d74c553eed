#include "console.h"

#include <gtest/gtest.h>

#include "testing/in_child.h"

namespace {

TEST(Console, CrLfInATextBecomesAPlainLineEnd) {
  const auto result = zt::testing::in_child([] {
    zt::say("\r\nEnter input filename:");
    zt::say_line("a\rb");
  });
  EXPECT_EQ(result.out, "\nEnter input filename:a\rb\n");
}

TEST(Console, ReadLineHoldsLinesOfAnyLengthWithoutTheirLineEnd) {
  const std::string long_name(5000, 'n');
  const auto result = zt::testing::in_child(
      [] {
        while (auto line = zt::read_line()) std::printf("[%s]", line->c_str());
        std::printf("end");
      },
      long_name + "\r\n\nlast");
  EXPECT_EQ(result.out, "[" + long_name + "][][last]end");
}

TEST(Console, ReadLineAtEndOfInputGivesNothing) {
  const auto result = zt::testing::in_child([] { std::printf("%d", zt::read_line() ? 1 : 0); });
  EXPECT_EQ(result.out, "0");
}

}  // namespace
