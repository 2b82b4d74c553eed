#include "g2b_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "g2b_scan.h"
#include "g2b_test_tables.h"

namespace xlate {
namespace {

using testing::example_table;
using testing::table_of;
using zt::Code;

struct Case {
  Code in;
  int result;
  Code out;
};

G2BCODE indexed(const std::vector<unsigned char>& table) {
  G2BCODE code;
  code.load(table);
  return code;
}

// Each case through the index and through the literal scan.
void expect_forward(const std::vector<unsigned char>& table, const std::vector<Case>& cases) {
  const G2BCODE index = indexed(table);
  for (const Case& c : cases) {
    Code by_index = c.in, by_scan = c.in;
    EXPECT_EQ(index.G2B(by_index), c.result) << std::hex << c.in;
    EXPECT_EQ(by_index, c.out) << std::hex << c.in;
    EXPECT_EQ(scan_g2b(table, by_scan), c.result) << std::hex << c.in;
    EXPECT_EQ(by_scan, c.out) << std::hex << c.in;
  }
}

void expect_reverse(const std::vector<unsigned char>& table, const std::vector<Case>& cases) {
  const G2BCODE index = indexed(table);
  for (const Case& c : cases) {
    Code by_index = c.in, by_scan = c.in;
    EXPECT_EQ(index.B2G(by_index), c.result) << std::hex << c.in;
    EXPECT_EQ(by_index, c.out) << std::hex << c.in;
    EXPECT_EQ(scan_b2g(table, by_scan), c.result) << std::hex << c.in;
    EXPECT_EQ(by_scan, c.out) << std::hex << c.in;
  }
}

// The flat arrays of the conversion loops give, for every code, what the
// lookups give: on small and damaged tables, and on the shipped one.
TEST(G2BCODE, FlatArraysAnswerAsTheLookups) {
  std::ifstream shipped(ZT_SOURCE_DIR "/data/GB2BIG.TAB", std::ios::binary);
  const std::vector<unsigned char> shipped_table{std::istreambuf_iterator<char>(shipped),
                                                 std::istreambuf_iterator<char>()};
  ASSERT_FALSE(shipped_table.empty());
  const std::vector<std::vector<unsigned char>> tables = {
      example_table(),
      table_of({0xFFFF, 0xD2BB}),
      {},
      shipped_table,
      table_of({0xFFFF, 0xD2BB, 0xA1BC, 0xFFFF, 0xA1F5, 0xA440})};
  for (const auto& table : tables) {
    const G2BCODE index = indexed(table);
    for (unsigned code = 0; code < 0x10000; ++code) {
      Code big5 = static_cast<Code>(code), gb = static_cast<Code>(code);
      index.G2B(big5);
      index.B2G(gb);
      ASSERT_EQ(index.big5_codes()[code], big5) << std::hex << code;
      // The same answers keyed and given as the bytes lie in memory.
      const unsigned char key[2] = {zt::high_byte(static_cast<Code>(code)),
                                    zt::low_byte(static_cast<Code>(code))};
      std::uint16_t word = 0;
      std::memcpy(&word, key, sizeof word);
      unsigned char answer[2] = {};
      std::memcpy(answer, index.big5_pairs() + word, sizeof answer);
      ASSERT_EQ(zt::code_of(answer[0], answer[1]), big5) << std::hex << code;
      std::memcpy(answer, index.gb_pairs() + word, sizeof answer);
      ASSERT_EQ(zt::code_of(answer[0], answer[1]), gb) << std::hex << code;
    }
  }
}

TEST(G2BCODE, ExampleTableForward) {
  expect_forward(example_table(), {{0xD2BB, 0, 0xA440},
                                   {0xD6D0, 0, 0xA4A4},
                                   {0xB0A1, 0, 0xB0DA},
                                   {0x1234, 1, 0xA1BC},
                                   {0xA440, 1, 0xA1BC}});
}

TEST(G2BCODE, ExampleTableReverseSeesFourCodesOfARecord) {
  expect_reverse(example_table(), {{0xA440, 0, 0xD2BB},
                                   {0xA4A4, 0, 0xD6D0},
                                   {0xA4A7, 0, 0xD6D0},
                                   {0xA4A8, 1, 0xA1F5},  // the fifth code of its record
                                   {0xB0DA, 0, 0xB0A1},
                                   {0xD2BB, 1, 0xA1F5}});
}

TEST(G2BCODE, FirstRecordInFileOrderWins) {
  const auto table = table_of({0xFFFF, 0xB0A1, 0xA440, 0xA441,  //
                               0xFFFF, 0xB0A1, 0xA442,          //
                               0xFFFF, 0xB0A2, 0xA441, 0xA443,  //
                               0xFFFF, 0xFFFF});
  expect_forward(table, {{0xB0A1, 0, 0xA440}, {0xB0A2, 0, 0xA441}});
  expect_reverse(table, {{0xA441, 0, 0xB0A1}, {0xA442, 0, 0xB0A1}, {0xA443, 0, 0xB0A2}});
}

TEST(G2BCODE, FifthCodeReachableThroughARepeatedRecord) {
  const auto table = table_of({0xFFFF, 0xD6D0, 0xA4A4, 0xA4A5, 0xA4A6, 0xA4A7,  //
                               0xFFFF, 0xD6D0, 0xA4A8,                          //
                               0xFFFF, 0xFFFF});
  expect_forward(table, {{0xD6D0, 0, 0xA4A4}});
  expect_reverse(table, {{0xA4A8, 0, 0xD6D0}, {0xA4A7, 0, 0xD6D0}});
}

// Tables that no generator writes, answered as the scan answers them.
TEST(G2BCODE, DamagedTables) {
  // A lone last byte is no word: the record before it still counts.
  auto odd = example_table();
  odd.push_back(0x12);
  expect_forward(odd, {{0xB0A1, 0, 0xB0DA}, {0x1234, 1, 0xA1BC}});
  expect_reverse(odd, {{0xA4A7, 0, 0xD6D0}, {0x1234, 1, 0xA1F5}});

  // Without the end marker the reverse lookup runs to the end of the file.
  const auto no_end = table_of({0xFFFF, 0xD2BB, 0xA440, 0xFFFF, 0xB0A1, 0xB0DA});
  expect_forward(no_end, {{0xB0A1, 0, 0xB0DA}, {0xFFFF, 1, 0xA1BC}});
  expect_reverse(no_end, {{0xB0DA, 0, 0xB0A1}, {0xA4A8, 1, 0xA1F5}});

  // The table ends between a GB code and its BIG5 code.
  const auto cut = table_of({0xFFFF, 0xD2BB, 0xA440, 0xFFFF, 0xB0A1});
  expect_forward(cut, {{0xB0A1, 1, 0xA1BC}, {0xD2BB, 0, 0xA440}});

  expect_forward({}, {{0xD2BB, 1, 0xA1BC}, {0xFFFF, 1, 0xA1BC}});
  expect_reverse({}, {{0xA440, 1, 0xA1F5}, {0xFFFF, 1, 0xA1F5}});

  // Words before the first marker are skipped; records after the end marker
  // still serve the forward lookup but not the reverse one.
  const auto around = table_of({0xD2BB, 0xA441, 0xFFFF, 0xD2BB, 0xA440, 0xFFFF, 0xFFFF,  //
                                0xFFFF, 0xB0A1, 0xB0DA});
  expect_forward(around, {{0xD2BB, 0, 0xA440}, {0xB0A1, 0, 0xB0DA}});
  expect_reverse(around, {{0xA441, 1, 0xA1F5}, {0xA440, 0, 0xD2BB}, {0xB0DA, 1, 0xA1F5}});
}

// The code 0xFFFF is looked up like any other: the forward lookup meets it
// as the second marker, the reverse lookup as the marker after a record.
TEST(G2BCODE, MarkerCodeItself) {
  expect_forward(example_table(), {{0xFFFF, 1, 0xA1BC}});  // the end marker is the last word
  expect_reverse(example_table(), {{0xFFFF, 0, 0xD2BB}});  // the marker after the first record
  const auto after_end = table_of({0xFFFF, 0xB0A1, 0xB0DA, 0xFFFF, 0xFFFF, 0xA1A1});
  expect_forward(after_end, {{0xFFFF, 0, 0xA1A1}});
  // A record of exactly four codes: the marker after it is not compared.
  const auto four = table_of({0xFFFF, 0xD6D0, 0xA4A4, 0xA4A5, 0xA4A6, 0xA4A7,  //
                              0xFFFF, 0xB0A1, 0xB0DA, 0xFFFF, 0xFFFF});
  expect_reverse(four, {{0xFFFF, 0, 0xB0A1}});
  // A record without BIG5 codes: the forward answer is the next marker.
  const auto empty_record = table_of({0xFFFF, 0xD2BB, 0xFFFF, 0xB0A1, 0xB0DA});
  expect_forward(empty_record, {{0xD2BB, 0, 0xFFFF}, {0xB0A1, 0, 0xB0DA}});
  expect_reverse(empty_record, {{0xFFFF, 0, 0xD2BB}, {0xB0DA, 0, 0xB0A1}});
}

// All 65536 codes in both directions, index against scan.
void expect_index_equals_scan(const std::vector<unsigned char>& table, const std::string& name) {
  const G2BCODE index = indexed(table);
  constexpr unsigned kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (unsigned v = t; v < 0x10000; v += kThreads) {
        const auto code = static_cast<Code>(v);
        Code a = code, b = code, c = code, d = code;
        if (index.G2B(a) != scan_g2b(table, b) || a != b) mismatches[t]++;
        if (index.B2G(c) != scan_b2g(table, d) || c != d) mismatches[t]++;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  int total = 0;
  for (const int m : mismatches) total += m;
  EXPECT_EQ(total, 0) << name;
}

std::vector<unsigned char> shipped_table() {
  std::ifstream file(std::string(ZT_SOURCE_DIR) + "/data/GB2BIG.TAB", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(G2BCODE, IndexEqualsScanOnShippedTable) {
  const auto table = shipped_table();
  ASSERT_GT(table.size(), 10000u);
  expect_index_equals_scan(table, "GB2BIG.TAB");
}

TEST(G2BCODE, IndexEqualsScanOnExampleAndDamagedTables) {
  expect_index_equals_scan(example_table(), "example");
  auto odd = example_table();
  odd.push_back(0xFF);
  expect_index_equals_scan(odd, "odd length");
  auto no_end = example_table();
  no_end.resize(no_end.size() - 4);
  expect_index_equals_scan(no_end, "no end marker");
  expect_index_equals_scan({}, "empty");
  expect_index_equals_scan(table_of({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), "markers only");
  // The shipped table cut at every few hundred bytes, odd lengths included.
  const auto shipped = shipped_table();
  for (std::size_t cut = 1; cut < 2000 && cut < shipped.size(); cut += 331)
    expect_index_equals_scan({shipped.begin(), shipped.begin() + static_cast<long>(cut)},
                             "shipped cut at " + std::to_string(cut));
}

// Random tables from a few codes and many markers, so that records, repeats,
// long records, stray markers and odd ends all occur.
TEST(G2BCODE, IndexEqualsScanOnRandomTables) {
  std::mt19937 random(20261218);
  const Code alphabet[] = {0xFFFF, 0xFFFF, 0xFFFF, 0xD2BB, 0xA440, 0xB0A1, 0xA4A4, 0x0000, 0x00FF};
  for (int round = 0; round < 60; ++round) {
    std::vector<unsigned char> table;
    const std::size_t words = random() % 40;
    for (std::size_t i = 0; i < words; ++i) {
      const Code word = random() % 4 == 0 ? static_cast<Code>(random())
                                          : alphabet[random() % std::size(alphabet)];
      table.push_back(zt::high_byte(word));
      table.push_back(zt::low_byte(word));
    }
    if (random() % 3 == 0) table.push_back(static_cast<unsigned char>(random()));
    expect_index_equals_scan(table, "random table " + std::to_string(round));
  }
}

TEST(G2BCODE, LoadReadsATableFile) {
  const std::string path = ::testing::TempDir() + "/g2b_load_test.tab";
  {
    const auto bytes = example_table();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  auto file = zt::InputFile::open(path, zt::InputFile::Access::Stream);
  ASSERT_TRUE(file);
  G2BCODE table;
  ASSERT_TRUE(table.load(*file));
  Code code = 0xD6D0;
  EXPECT_EQ(table.G2B(code), 0);
  EXPECT_EQ(code, 0xA4A4);
  code = 0xA4A7;
  EXPECT_EQ(table.B2G(code), 0);
  EXPECT_EQ(code, 0xD6D0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace xlate
