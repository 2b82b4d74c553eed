#include "menu.h"

#include <gtest/gtest.h>

#include <string>

namespace xlate {
namespace {

TEST(Menu, AnswerToChoice) {
  struct Case {
    std::string answer;
    std::optional<int> choice;
  };
  const Case cases[] = {
      {"0", 0},
      {"4", 4},
      {"7", std::nullopt},
      {"-1", std::nullopt},
      {"5", std::nullopt},
      {"abc", 0},
      {"", 0},
      {"  3", 3},
      {"\t3", 3},
      {"3abc", 3},
      {"+2", 2},
      {"-0", 0},
      {"00004", 4},
      {"1 2", 1},
      {"- 1", 0},
      {"4294967297", std::nullopt},
      {"99999999999999999999999999999999", std::nullopt},
      {"-99999999999999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = menu_choice(c.answer);
    ASSERT_EQ(got.has_value(), c.choice.has_value()) << '"' << c.answer << '"';
    if (got) {
      EXPECT_EQ(static_cast<int>(*got), *c.choice) << c.answer;
    }
  }
}

// A cut answer (the start of a longer line) gives a number only when the
// number ends within it; otherwise the number is not known: out of range.
TEST(Menu, CutAnswer) {
  struct Case {
    std::string answer;
    std::optional<int> choice;
  };
  const Case cases[] = {
      {"1abc", 1},
      {"  4 ", 4},
      {"0000", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"12", std::nullopt},
      {"abc", 0},
      {"-0x", 0},
  };
  for (const Case& c : cases) {
    const auto got = menu_choice(c.answer, true);
    ASSERT_EQ(got.has_value(), c.choice.has_value()) << '"' << c.answer << '"';
    if (got) {
      EXPECT_EQ(static_cast<int>(*got), *c.choice) << c.answer;
    }
  }
}

}  // namespace
}  // namespace xlate
