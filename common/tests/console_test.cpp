/*
 * Runs the console's output and input functions in child processes and compares what the children
 * print. The output test covers line ends; the others cover how an answer is split from its line
 * end, cut at the limit and taken from standard input. An answer must use up its own line and
 * nothing after it, since another reader may continue on the same input.
 */
#include "console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "keys.h"
#include "testing/in_child.h"

namespace {

// Only the pair CR LF is turned into a line end; a CR on its own passes through.
TEST(Console, CrLfInATextBecomesAPlainLineEnd) {
  const auto result = zt::testing::in_child([] {
    zt::say("\r\nEnter input filename:");
    zt::say_line("a\rb");
  });
  EXPECT_EQ(result.out, "\nEnter input filename:a\rb\n");
}

TEST(Console, ReadLineHoldsLinesOfAnyLengthWithoutTheirLineEnd) {
  const std::string long_name(5000, 'n');
  // The brackets make the empty second line visible. "last" has no line end and still counts as a
  // line; only the call after it returns nothing.
  const auto result = zt::testing::in_child(
      [] {
        while (auto line = zt::read_line()) std::printf("[%s]", line->text.c_str());
        std::printf("end");
      },
      long_name + "\r\n\nlast");
  EXPECT_EQ(result.out, "[" + long_name + "][][last]end");
}

TEST(Console, ReadLineAtEndOfInputGivesNothing) {
  const auto result = zt::testing::in_child([] { std::printf("%d", zt::read_line() ? 1 : 0); });
  EXPECT_EQ(result.out, "0");
}

// What a reader of the same standard input finds after one answer: the answer
// takes its own line and not one byte more.
std::string rest_of_stdin() {
  // Reads the descriptor directly, so bytes that an answer had fetched ahead into a buffer would
  // be missing here.
  std::string rest;
  char buf[4096];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0)
    rest.append(buf, static_cast<std::size_t>(n));
  return rest;
}

TEST(Console, AnAnswerLeavesWhatFollowsItsLineOnStandardInput) {
  struct Case {
    bool key;  // a key press (getcode), else a line answer
    std::string input;
    std::string answer;
    std::string rest;
  };
  // Long enough that a reader fetching a block of several thousand bytes would visibly take some
  // of it.
  const std::string data = std::string(10000, 'd') + "\nmore\n";
  // Keys appear as decimal codes: 'y' is 121, and a bare line end is reported as 13, not 10. A cut
  // answer is shown by its length alone.
  const Case cases[] = {
      {false, "name\n" + data, "[name]", data},
      {false, "name\r\n" + data, "[name]", data},
      {false, "\n" + data, "[]", data},
      {false, std::string(70000, 'n') + "\n" + data, "[65536 cut]", data},
      {true, "y\n" + data, "121", data},
      {true, "yes please\r\n" + data, "121", data},
      {true, "\n" + data, "13", data},
  };
  for (const Case& c : cases) {
    const auto result = zt::testing::in_child(
        [&c] {
          if (c.key) {
            std::printf("%d", zt::getcode());
          } else if (const auto line = zt::read_line()) {
            if (line->cut) {
              std::printf("[%zu cut]", line->text.size());
            } else {
              std::printf("[%s]", line->text.c_str());
            }
          }
          std::fflush(stdout);
          const std::string rest = rest_of_stdin();
          std::printf("|%s", rest.c_str());
        },
        c.input);
    EXPECT_EQ(result.out, c.answer + "|" + c.rest) << c.input.substr(0, 20);
  }
}

// An answer keeps at most 64 KiB; the rest of its line is dropped, and the next
// answer is the next line.
TEST(Console, ReadLineKeepsTheFirst64KiBOfALongLine) {
  struct Case {
    std::string line;  // with its line end
    std::size_t kept;
    bool cut;
  };
  const std::size_t limit = zt::kAnswerLimit;
  ASSERT_EQ(limit, 65536u);
  // The limit counts text, not the line end: 65536 characters plus CR LF are not cut. With CR CR
  // LF the first CR belongs to the text, making 65537 characters, so the line is cut. The NUL row
  // shows that the length does not stop at a zero byte.
  const Case cases[] = {
      {std::string(limit, 'a') + "\n", limit, false},
      {std::string(limit, 'a') + "\r\n", limit, false},
      {std::string(limit + 1, 'a') + "\n", limit, true},
      {std::string(limit, 'a') + "\r\r\n", limit, true},
      {std::string(limit, 'a') + "\rb\n", limit, true},
      {std::string(limit - 1, 'a') + "\r\n", limit - 1, false},
      {std::string(3 * limit, 'a') + "\n", limit, true},
      {std::string(3 * limit, '\0') + "\n", limit, true},
  };
  for (const Case& c : cases) {
    const auto result = zt::testing::in_child(
        [] {
          const auto line = zt::read_line();
          const auto next = zt::read_line();
          // Leaves the output empty, so a missing answer fails the comparison below.
          if (!line || !next) return;
          // The third number counts characters equal to the first; it matches the length only when
          // no CR or other stray byte was kept.
          std::printf("%zu %d %zu [%s]", line->text.size(), line->cut ? 1 : 0,
                      static_cast<std::size_t>(
                          std::count(line->text.begin(), line->text.end(), line->text[0])),
                      next->text.c_str());
        },
        c.line + "next\n");
    EXPECT_EQ(result.out, std::to_string(c.kept) + " " + (c.cut ? "1" : "0") + " " +
                              std::to_string(c.kept) + " [next]")
        << c.line.size();
  }
}

}  // namespace
