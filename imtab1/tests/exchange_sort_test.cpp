/*
 * Compares exchange_sort with the quadratic reference, and checks the dot count and the pass that
 * drops repeated rows. Tables are built with row, sorted by fast and by literal, and turned by
 * names into short strings that gtest can compare and print. The sorting tests give every row of a
 * table its own code, so a different order among equal index strings shows up.
 */
#include "exchange_sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checking_pass.h"
#include "literal_sort.h"

namespace {

using imtab1::BUF;

// The index must be at most 8 bytes, as it is copied without a check, and the code must fit in 16
// bits. Nothing is lower-cased here.
BUF row(std::string_view index, unsigned code) {
  BUF r{};
  std::memset(r.String, ' ', 8);
  std::memcpy(r.String, index.data(), index.size());
  r.String[8] = '\0';
  r.Chinese[0] = static_cast<unsigned char>(code >> 8);
  r.Chinese[1] = static_cast<unsigned char>(code & 0xFF);
  return r;
}

// "index:code" for each row, the index without its padding.
std::vector<std::string> names(const std::vector<BUF>& rows) {
  std::vector<std::string> out;
  for (const BUF& r : rows) {
    std::string index(r.String, 8);
    // An index of nothing but spaces gives npos, and npos + 1 is 0, so the whole string is erased.
    index.erase(index.find_last_not_of(' ') + 1);
    out.push_back(index + ":" + std::to_string(r.Chinese[0] * 256 + r.Chinese[1]));
  }
  return out;
}

std::vector<BUF> literal(std::vector<BUF> rows) {
  return imtab1::literal_sorted(std::move(rows));
}

// Takes the table by value because exchange_sort works in place; the caller can then give the same
// unsorted table to literal.
std::vector<BUF> fast(std::vector<BUF> rows) {
  imtab1::exchange_sort(rows);
  return rows;
}

TEST(ExchangeSort, KnownOrders) {
  struct Case {
    std::vector<BUF> table;
    std::vector<std::string> sorted;
  };
  // In the second case b:1 first changes places with a:2, then with a:4, and so lands behind b:3.
  // In the fourth, the padding space (0x20) sorts before '!' (0x21), so "a" comes before "a!".
  const Case cases[] = {
      {{row("ni", 1), row("ni", 2), row("a", 3)}, {"a:3", "ni:2", "ni:1"}},
      {{row("b", 1), row("a", 2), row("b", 3), row("a", 4)}, {"a:2", "a:4", "b:3", "b:1"}},
      {{row("a", 1), row("a", 2), row("b", 3), row("b", 4)}, {"a:1", "a:2", "b:3", "b:4"}},
      {{row("ab", 1), row("a", 2), row("a!", 3)}, {"a:2", "a!:3", "ab:1"}},
      {{row("x", 7)}, {"x:7"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(literal(c.table)), c.sorted);
    EXPECT_EQ(names(fast(c.table)), c.sorted);
  }
}

// Many random tables with few distinct index strings, where the order of
// equal index strings is most tangled.
TEST(ExchangeSort, EqualsTheLiteralProcedureOnRandomTables) {
  // The fixed seed gives the same tables on every run, so a reported trial number can be
  // reproduced. Sizes run from 0 to 79, which includes the empty table.
  std::mt19937 random(20261218);
  const char* const indexes[] = {"a", "b", "ba", "c", "zz", "a~", "q"};
  for (int trial = 0; trial < 4000; ++trial) {
    const auto distinct = static_cast<unsigned>(1 + random() % 7);
    const auto n = static_cast<unsigned>(random() % 80);
    std::vector<BUF> table;
    for (unsigned i = 0; i < n; ++i) table.push_back(row(indexes[random() % distinct], i));
    ASSERT_EQ(names(fast(table)), names(literal(table))) << "trial " << trial;
  }
}

TEST(ExchangeSort, EqualsTheLiteralProcedureOnOrderedTables) {
  std::vector<BUF> sorted, reversed, all_equal, sawtooth;
  for (unsigned i = 0; i < 1200; ++i) {
    // All numbers within one table have the same count of digits, so their string order is their
    // numeric order. Dividing by 4 makes groups of four equal index strings.
    sorted.push_back(row(std::to_string(1000 + i / 4), i));
    reversed.push_back(row(std::to_string(2199 - i / 4), i));
    all_equal.push_back(row("same", i));
    sawtooth.push_back(row(std::to_string(100 + i % 7), i));
  }
  for (const auto* table : {&sorted, &reversed, &all_equal, &sawtooth})
    EXPECT_EQ(names(fast(*table)), names(literal(*table)));
  // Already in order: nothing moves.
  EXPECT_EQ(names(fast(sorted)), names(sorted));
  EXPECT_EQ(names(fast(all_equal)), names(all_equal));
}

TEST(ExchangeSort, DotsForEveryTenthPositionBelowTheLast) {
  // The dots stand for positions 0, 10, 20, ... below n - 1: 11 rows stop short of position 10 and
  // give 1, while 12 rows reach it and give 2.
  const std::pair<std::size_t, int> cases[] = {{0, 0},  {1, 0},  {2, 1},       {11, 1},
                                               {12, 2}, {25, 3}, {16000, 1600}};
  for (const auto& [n, dots] : cases) EXPECT_EQ(imtab1::sort_dots(n), dots) << n;
}

TEST(CheckingPass, DropsOnlyRepeatedNeighbours) {
  struct Case {
    std::vector<BUF> rows;
    std::vector<std::string> kept;
    int dots;
  };
  std::vector<BUF> twelve_equal(12, row("a", 1));
  std::vector<BUF> twenty_five;
  for (unsigned i = 0; i < 25; ++i) twenty_five.push_back(row("a", i));
  // Equal rows that are not neighbours stay, as in the second case. Twelve equal rows need eleven
  // drops to leave one, hence 11 dots; twenty-five different rows lose none and give dots at 0, 10
  // and 20.
  const Case cases[] = {
      {{row("a", 1), row("a", 1)}, {"a:1"}, 1},
      {{row("a", 1), row("a", 2), row("a", 1)}, {"a:1", "a:2", "a:1"}, 1},
      {{row("a", 1), row("b", 1)}, {"a:1", "b:1"}, 1},
      {{row("a", 1), row("b", 2), row("b", 2), row("b", 2)}, {"a:1", "b:2"}, 1},
      {{row("a", 1)}, {"a:1"}, 0},
      // A drop at position 0 looks at position 0 again, and prints its dot again.
      {twelve_equal, {"a:1"}, 11},
      {twenty_five, names(twenty_five), 3},
  };
  for (const Case& c : cases) {
    std::vector<BUF> rows = c.rows;
    EXPECT_EQ(imtab1::drop_repeated_rows(rows), c.dots);
    EXPECT_EQ(names(rows), c.kept);
  }
}

}  // namespace
