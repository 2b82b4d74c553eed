// The shipped GB2BIG.TAB, through XLATE's own lookups: what it reaches, the
// characters each source was added for, and every answer of the table made
// from OpenCC and the plain charts alone still given unchanged.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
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
// The table as it was before its choices between several answers were made by
// use and its semantic variants checked for meaning: each source's first answer.
const std::string kFirstAnswers =
    std::string(ZT_SOURCE_DIR) + "/tools/gen_gb2big/tests/GB2BIG.first-answers.TAB";

enum class Way { kGbToBig5, kBig5ToGb };

struct Changed {
  Way way;
  Code code;
  Code answer;
  const char* why;
};

// The characters whose answer is now the one most often right in real text
// (the counts of the word list that weighs them, as data/GB2BIG.txt records).
constexpr Changed kChosenByUse[] = {
    {Way::kGbToBig5, 0xB2BC, 0xA747, "布 佈 52209 to 布 26152: 发布, 分布, 宣布"},
    {Way::kGbToBig5, 0xC2D8, 0xB15B, "仑 崙 1743 to 侖 367: 昆仑"},
    {Way::kGbToBig5, 0xC7A9, 0xC3B1, "签 簽 9237 to 籤 2097: 签名, 签字"},
    {Way::kGbToBig5, 0xCFCC, 0xAB77, "咸 咸 4823 to 鹹 1417: 咸阳"},
    {Way::kGbToBig5, 0xD1D2, 0xA9A5, "岩 岩 9892 to 巖 6027: 岩石"},
    {Way::kGbToBig5, 0xD4E0, 0xC5A6, "脏 臟 4292 to 髒 1569: 心脏, 内脏"},
    {Way::kGbToBig5, 0xD6D3, 0xC4C1, "钟 鐘 11713 to 鍾 8901: 分钟, 时钟"},
    {Way::kBig5ToGb, 0xA7CF, 0xB7C2, "彷 仿 3124 to 彷 278: 彷彿 as 仿佛"},
    {Way::kBig5ToGb, 0xC2C7, 0xBDE8, "藉 借 5848 to 藉 1145: 藉口 as 借口, 憑藉 as 凭借"},
};

// A semantic variant of another meaning answered for them, and one that means
// the same answers now: 菑 (to weed) is 甾, not 灾 (災, calamity); 燿 (to
// shine) is 耀, not 曜 (daylight).
constexpr Changed kNextVariant[] = {
    {Way::kBig5ToGb, 0xDBA4, 0xE7DE, "菑 甾, not 灾"},
    {Way::kBig5ToGb, 0xEFFA, 0xD2AB, "燿 耀, not 曜"},
};

// Only a semantic variant of another meaning answered for these: they give
// the white square now (雝 a marsh was 簌 falling petals, 啍 to creak was 吨
// a ton, 虓 to roar was 唬 to scare, 坰 the wilds was 冂 a radical; 矰 an
// arrow was 蹭 to dawdle and 湑 was 醑, specialized variants of one sense).
constexpr Code kDroppedGb[] = {
    0xD8E9, 0xDBA7, 0xDEEA, 0xDEEE, 0xE1A5, 0xE3F5, 0xE4E2, 0xE9EF,  // 亻郄揸揞幞沲溻轱
    0xEEB6,                                                          // 疃
};
constexpr Code kDroppedBig5[] = {
    0xA654, 0xA8B2, 0xAD42, 0xB74B, 0xBCC2, 0xBD69, 0xBECA, 0xC4EF,  // 吋迆耑徬撢箠彊矓
    0xC5D4, 0xC964, 0xC9BD, 0xC9C3, 0xC9DB, 0xC9F6, 0xCA66, 0xCA74,  // 籥丼刓卍幵朳伭厎
    0xCAA7, 0xCAE8, 0xCAFE, 0xCB4D, 0xCBAC, 0xCBAE, 0xCBC0, 0xCBC2,  // 囮抌杇汫邠阨侚侁
    0xCBD6, 0xCBE6, 0xCBF7, 0xCBFA, 0xCCA4, 0xCCAE, 0xCD70, 0xCDDF,  // 匊呴坰坵怳怌甿俓
    0xCDF1, 0xCDFD, 0xCE41, 0xCE42, 0xCE43, 0xCFB2, 0xD053, 0xD0FD,  // 剉咥茍咷咮炰耏唅
    0xD140, 0xD155, 0xD169, 0xD1B2, 0xD1F5, 0xD357, 0xD3B7, 0xD3FD,  // 唊埇尃挐欬紟虓郤
    0xD457, 0xD459, 0xD474, 0xD4A4, 0xD4C3, 0xD4F5, 0xD552, 0xD5D9,  // 偁偊啍啎埼崋悐欸
    0xD7B1, 0xD848, 0xD85C, 0xD869, 0xD8AC, 0xD8D1, 0xD965, 0xD97B,  // 衒陭傜喭堿寍揝斞
    0xD9DD, 0xD9FA, 0xDA4A, 0xDAED, 0xDAF1, 0xDB6A, 0xDB6C, 0xDD5E,  // 欼湑渰絣絪菫莿廌
    0xDD7E, 0xDDAF, 0xDE6B, 0xDEE9, 0xE053, 0xE073, 0xE07E, 0xE1DD,  // 搤搵煇碕豋跴逿摴
    0xE1EB, 0xE2D8, 0xE353, 0xE356, 0xE357, 0xE3A1, 0xE4CE, 0xE4E1,  // 摠畽箖箛箎耤餂魟
    0xE54A, 0xE54B, 0xE5BC, 0xE65E, 0xE6B9, 0xE74B, 0xE7FD, 0xE8EF,  // 墫墝撘潣皝艑踦鴄
    0xE8F5, 0xE9CC, 0xEAC2, 0xEAD5, 0xEAD6, 0xEB7C, 0xEBA4, 0xEC5E,  // 儓樻篢縕縚褟諵餧
    0xEC67, 0xEDA4, 0xEDED, 0xEF64, 0xEFB8, 0xEFCA, 0xEFD1, 0xEFE6,  // 駪矰臇骾儭懮擿檴
    0xF0E4, 0xF0FE, 0xF175, 0xF178, 0xF277, 0xF2B6, 0xF2EE, 0xF3EB,  // 謱蹧雝霥甖繲襜鵻
    0xF4D6, 0xF4F4, 0xF64A, 0xF659, 0xF7C0, 0xF8AC, 0xF8F9, 0xF94D,  // 趮鐀襮轝鷩欓矙讘
    0xF972,                                                          // 鑴
};

// A code's answer in one direction, or nullopt for the white square.
std::optional<Code> answer_of(const xlate::G2BCODE& table, Way way, Code code) {
  Code c = code;
  const int missing = way == Way::kGbToBig5 ? table.G2B(c) : table.B2G(c);
  if (missing != 0) return std::nullopt;
  return c;
}

// What the table should answer now where it answered `before`: the listed
// change, or the same answer.
// (The table made from OpenCC alone held no variant: `with_variants` false.)
std::optional<Code> expected(Way way, Code code, std::optional<Code> before, bool with_variants) {
  for (const Changed& c : kChosenByUse)
    if (c.way == way && c.code == code) return c.answer;
  if (!with_variants) return before;
  for (const Changed& c : kNextVariant)
    if (c.way == way && c.code == code) return c.answer;
  const auto* first = way == Way::kGbToBig5 ? std::begin(kDroppedGb) : std::begin(kDroppedBig5);
  const auto* last = way == Way::kGbToBig5 ? std::end(kDroppedGb) : std::end(kDroppedBig5);
  if (std::find(first, last, code) != last) return std::nullopt;
  return before;
}

TEST(ShippedTable, KeepsEveryAnswerOfTheOpenccOnlyTableButTheChoicesByUse) {
  const xlate::G2BCODE before = table_at(kOpenccOnly);
  const xlate::G2BCODE now = table_at(kShipped);
  int forward = 0, reverse = 0;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const auto code = static_cast<Code>(value);
    for (const Way way : {Way::kGbToBig5, Way::kBig5ToGb}) {
      const std::optional<Code> old_answer = answer_of(before, way, code);
      if (!old_answer) continue;
      ++(way == Way::kGbToBig5 ? forward : reverse);
      EXPECT_EQ(answer_of(now, way, code), expected(way, code, old_answer, false))
          << (way == Way::kGbToBig5 ? "GB " : "BIG5 ") << std::hex << value << " gave "
          << *old_answer;
    }
  }
  // The earlier table's own report; the reverse scan also matches the marker
  // word 0xFFFF itself after a record of fewer than four codes.
  EXPECT_EQ(forward, 6776);
  EXPECT_EQ(reverse, 7071 + 1);
}

// Every code in both directions against the table of first answers: what
// changed is exactly what the lists above name.
TEST(ShippedTable, ChangesFromTheFirstAnswersAreTheListedOnes) {
  const xlate::G2BCODE before = table_at(kFirstAnswers);
  const xlate::G2BCODE now = table_at(kShipped);
  int changed = 0;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const auto code = static_cast<Code>(value);
    for (const Way way : {Way::kGbToBig5, Way::kBig5ToGb}) {
      const std::optional<Code> old_answer = answer_of(before, way, code);
      const std::optional<Code> want = expected(way, code, old_answer, true);
      if (want != old_answer) ++changed;
      EXPECT_EQ(answer_of(now, way, code), want)
          << (way == Way::kGbToBig5 ? "GB " : "BIG5 ") << std::hex << value;
    }
  }
  // Each listed code is a change: the lists name nothing that stayed.
  EXPECT_EQ(changed, static_cast<int>(std::size(kChosenByUse) + std::size(kNextVariant) +
                                      std::size(kDroppedGb) + std::size(kDroppedBig5)));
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
  // 6570 before the radicals and rare characters of kDroppedGb lost the
  // semantic variants of another meaning that answered for them.
  EXPECT_GE(hanzi, 6561);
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

// The dump records, beside an answer chosen among several, how often each
// was the right one, the chosen first.
TEST(ShippedTable, DumpRecordsTheEvidenceOfEachChoice) {
  std::ifstream dump(std::string(ZT_SOURCE_DIR) + "/data/GB2BIG.txt");
  std::string line;
  std::vector<std::string> found;
  while (std::getline(dump, line))
    if (line.starts_with("GB>BIG5 D6D3 ") || line.starts_with("BIG5>GB C2C7 ") ||
        line.starts_with("GB>BIG5 B0A1 "))
      found.push_back(line);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].find("use:"), std::string::npos) << found[0];  // no choice, no evidence
  EXPECT_NE(found[1].find("C4C1 鐘  opencc:ST  use:鐘"), std::string::npos) << found[1];
  EXPECT_NE(found[1].find(",鍾"), std::string::npos) << found[1];
  EXPECT_NE(found[2].find("BDE8 借  opencc:TS  use:借"), std::string::npos) << found[2];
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
