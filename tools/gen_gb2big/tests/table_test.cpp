// The shipped GB2BIG.TAB, through XLATE's own lookups: what it reaches, the
// characters each source was added for, and every answer of the table made
// from OpenCC and the plain charts alone still given unchanged.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "charts.h"
#include "g2b_code.h"

namespace gen_gb2big {
namespace {

using zt::Code;

std::vector<unsigned char> bytes_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

xlate::G2BCODE table_at(const std::string& path) {
  const std::vector<unsigned char> bytes = bytes_of(path);
  EXPECT_GT(bytes.size(), 10000u) << path;
  xlate::G2BCODE table;
  table.load(bytes);
  return table;
}

const std::string kShipped = std::string(ZT_SOURCE_DIR) + "/data/GB2BIG.TAB";
// The table as it was made from OpenCC's dictionaries and the plain charts
// only, before the extension block, Unihan and Unicode's forms were added.
const std::string kOpenccOnly =
    std::string(ZT_SOURCE_DIR) + "/tools/gen_gb2big/tests/GB2BIG.opencc-only.TAB";

TEST(ShippedTable, KeepsEveryAnswerOfTheOpenccOnlyTable) {
  const xlate::G2BCODE before = table_at(kOpenccOnly);
  const xlate::G2BCODE now = table_at(kShipped);
  int forward = 0, reverse = 0;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const auto code = static_cast<Code>(value);
    Code old_answer = code, new_answer = code;
    if (before.G2B(old_answer) == 0) {
      ++forward;
      EXPECT_TRUE(now.G2B(new_answer) == 0 && new_answer == old_answer)
          << "GB " << std::hex << value << " gave " << old_answer << ", now " << new_answer;
    }
    old_answer = new_answer = code;
    if (before.B2G(old_answer) == 0) {
      ++reverse;
      EXPECT_TRUE(now.B2G(new_answer) == 0 && new_answer == old_answer)
          << "BIG5 " << std::hex << value << " gave " << old_answer << ", now " << new_answer;
    }
  }
  // The earlier table's own report; the reverse scan also matches the marker
  // word 0xFFFF itself after a record of fewer than four codes.
  EXPECT_EQ(forward, 6776);
  EXPECT_EQ(reverse, 7071 + 1);
}

TEST(ShippedTable, ReachesItsCoverage) {
  const xlate::G2BCODE table = table_at(kShipped);
  const std::optional<Chart> gb = read_chart("GB2312", gb2312_grid());
  const std::optional<Chart> big5 = read_chart("BIG5", big5_grid());
  ASSERT_TRUE(gb && big5);
  int hanzi = 0, symbols = 0, round_trips = 0, hanzi_total = 0, symbols_total = 0;
  for (const auto& [code, u] : gb->to_unicode) {
    const bool is_hanzi = code >= 0xB0A1;
    (is_hanzi ? hanzi_total : symbols_total)++;
    Code c = code;
    if (table.G2B(c) != 0) continue;
    (is_hanzi ? hanzi : symbols)++;
    if (is_hanzi && table.B2G(c) == 0 && c == code) ++round_trips;
  }
  int reached = 0;
  for (const auto& entry : big5->to_unicode) {
    Code c = entry.first;
    if (table.B2G(c) == 0) ++reached;
  }
  ASSERT_EQ(hanzi_total, 6763);
  ASSERT_EQ(symbols_total, 682);
  ASSERT_EQ(big5->to_unicode.size(), 13911u);
  EXPECT_GE(hanzi, 6565);
  EXPECT_GE(symbols, 530);
  EXPECT_GE(reached, 7700);
  EXPECT_GE(round_trips * 100, hanzi_total * 96) << round_trips;
}

// A character's code in a charset, through iconv; 0xFFFF if it has none.
Code code_in(const char* charset, const std::string& utf8, bool needed = true) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  EXPECT_NE(reinterpret_cast<std::intptr_t>(cd), -1) << charset;
  std::string in = utf8;
  char out[8];
  char* inp = in.data();
  char* outp = out;
  std::size_t inleft = in.size(), outleft = sizeof out;
  const std::size_t done = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || outp - out != 2) {
    EXPECT_FALSE(needed) << utf8 << " in " << charset;
    return zt::kNoCharacter;
  }
  return zt::code_of(static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1]));
}

// Plain BIG5's code, or the extension block's, which BIG5-HKSCS reads.
Code code_in_big5(const std::string& utf8) {
  const Code plain = code_in("BIG5", utf8, false);
  return plain != zt::kNoCharacter ? plain : code_in("BIG5-HKSCS", utf8, true);
}

struct Pair {
  const char* gb;
  const char* big5;
  bool forward;  // GB gives this BIG5 character
  bool reverse;  // the BIG5 character gives this GB one
};

// Characters that were white squares, one or two of each kind a source adds.
// BIG5-HKSCS reads the extension block as the DOS systems' BIG5 did.
TEST(ShippedTable, MapsWhatEachSourceAdds) {
  const Pair pairs[] = {
      // BIG5's extension block C6A1-C8FE: kana, Cyrillic, numbered signs.
      {"あ", "あ", true, true},
      {"ヶ", "ヶ", true, true},
      {"Д", "Д", true, true},
      {"я", "я", true, true},
      {"①", "①", true, true},
      {"⑽", "⑽", true, true},
      {"々", "々", true, true},
      {"丶", "丶", true, true},
      // Unihan's variants, for characters OpenCC has no entry for.
      {"它", "牠", false, true},
      {"炮", "砲", false, true},
      {"佑", "祐", false, true},
      {"你", "妳", false, true},
      {"苎", "薴", false, true},  // its simplified variant 苧 is simplified once more
      {"硷", "鹼", true, false},
      // Presentation forms: small and vertical forms to the full-width form.
      {"，", "﹐", false, true},
      {"（", "︵", false, true},
      {"〔", "︹", false, true},
      // Near-equivalent marks, and box pieces of the same shape.
      {"‖", "∥", true, false},
      {"≤", "≦", true, true},
      {"≥", "≧", true, true},
      {"≈", "≒", true, true},
      {"∶", "：", true, false},
      {"━", "═", true, true},
      {"┏", "╔", true, false},
      {"┅", "─", true, false},
      {"┌", "╭", false, true},
  };
  const xlate::G2BCODE table = table_at(kShipped);
  for (const Pair& pair : pairs) {
    const Code gb = code_in("GB2312", pair.gb);
    const Code big5 = code_in_big5(pair.big5);
    if (pair.forward) {
      Code c = gb;
      EXPECT_EQ(table.G2B(c), 0) << pair.gb;
      EXPECT_EQ(c, big5) << pair.gb << " to " << pair.big5;
    }
    if (pair.reverse) {
      Code c = big5;
      EXPECT_EQ(table.B2G(c), 0) << pair.big5;
      EXPECT_EQ(c, gb) << pair.big5 << " to " << pair.gb;
    }
  }
}

// Characters with no counterpart anywhere stay white squares.
TEST(ShippedTable, LeavesCharactersWithoutCounterpartUnmapped) {
  const xlate::G2BCODE table = table_at(kShipped);
  for (const char* gb : {"∑", "∏", "⒈", "㈠", "ā"}) {
    Code c = code_in("GB2312", gb);
    EXPECT_EQ(table.G2B(c), 1) << gb;
    EXPECT_EQ(c, 0xA1BC);
  }
}

}  // namespace
}  // namespace gen_gb2big
