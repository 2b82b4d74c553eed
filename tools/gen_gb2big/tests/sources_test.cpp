// The generator's readers of the public data and the candidates each source
// gives, on small pieces of that data written here.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "box_drawing.h"
#include "candidates.h"
#include "char_data.h"
#include "meanings.h"
#include "use_counts.h"

namespace gen_gb2big {
namespace {

using W = Weight;

// One name and the piece expected from it, nullopt where the name gives no piece. The arms stand
// in the order up, down, left, right.
struct PieceCase {
  const char* name;
  std::optional<BoxPiece> piece;
};

// A weight may come before or after its directions, and SINGLE counts as light. In "LIGHT DOUBLE
// DASH" the DOUBLE tells the number of dashes, so the arms stay light. Dashes and arcs keep their
// arms but are not solid; a diagonal has no such arms and gives no piece.
TEST(BoxPiece, ShapesFromNames) {
  const PieceCase cases[] = {
      {"BOX DRAWINGS LIGHT HORIZONTAL", BoxPiece{{W::kNone, W::kNone, W::kLight, W::kLight}, true}},
      {"BOX DRAWINGS HEAVY DOWN AND RIGHT",
       BoxPiece{{W::kNone, W::kHeavy, W::kNone, W::kHeavy}, true}},
      {"BOX DRAWINGS DOWN LIGHT AND RIGHT HEAVY",
       BoxPiece{{W::kNone, W::kLight, W::kNone, W::kHeavy}, true}},
      {"BOX DRAWINGS UP HEAVY AND RIGHT DOWN LIGHT",
       BoxPiece{{W::kHeavy, W::kLight, W::kNone, W::kLight}, true}},
      {"BOX DRAWINGS LIGHT UP AND HEAVY DOWN",
       BoxPiece{{W::kLight, W::kHeavy, W::kNone, W::kNone}, true}},
      {"BOX DRAWINGS VERTICAL SINGLE AND RIGHT DOUBLE",
       BoxPiece{{W::kLight, W::kLight, W::kNone, W::kDouble}, true}},
      {"BOX DRAWINGS DOUBLE VERTICAL AND HORIZONTAL",
       BoxPiece{{W::kDouble, W::kDouble, W::kDouble, W::kDouble}, true}},
      {"BOX DRAWINGS LIGHT DOUBLE DASH HORIZONTAL",
       BoxPiece{{W::kNone, W::kNone, W::kLight, W::kLight}, false}},
      {"BOX DRAWINGS HEAVY TRIPLE DASH VERTICAL",
       BoxPiece{{W::kHeavy, W::kHeavy, W::kNone, W::kNone}, false}},
      {"BOX DRAWINGS LIGHT ARC DOWN AND RIGHT",
       BoxPiece{{W::kNone, W::kLight, W::kNone, W::kLight}, false}},
      {"BOX DRAWINGS LIGHT DIAGONAL CROSS", std::nullopt},
      {"FULLWIDTH COMMA", std::nullopt},
  };
  for (const PieceCase& c : cases) {
    const std::optional<BoxPiece> piece = parse_box_piece(c.name);
    // This must stop the test on a mismatch, since the checks below dereference both optionals.
    // The name in the message tells which row failed.
    ASSERT_EQ(piece.has_value(), c.piece.has_value()) << c.name;
    if (piece) {
      EXPECT_TRUE(piece->arms == c.piece->arms) << c.name;
      EXPECT_EQ(piece->solid, c.piece->solid) << c.name;
    }
  }
}

// Covers the ways a line can differ: source tags after "<", several values in one field, a Windows
// line ending, a comment and a line without fields.
TEST(Unihan, ValuesWithoutTheirSourceTags) {
  const Variants variants = read_unihan_text(
      "# comment\n"
      "U+59B3\tkSemanticVariant\tU+5976<kFenn U+5B2D<kMatthews\n"
      "U+59B3\tkSpecializedSemanticVariant\tU+4F60 U+60A8\n"
      "U+53C1\tkTraditionalVariant\tU+53C4\r\n"
      "not a line\n");
  EXPECT_EQ(variants.at("kSemanticVariant").at(0x59B3), (std::vector<char32_t>{0x5976, 0x5B2D}));
  EXPECT_EQ(variants.at("kSpecializedSemanticVariant").at(0x59B3),
            (std::vector<char32_t>{0x4F60, 0x60A8}));
  // This line ends in "\r\n", so the value must come out without the carriage return.
  EXPECT_EQ(variants.at("kTraditionalVariant").at(0x53C1), (std::vector<char32_t>{0x53C4}));
  // The size counts field names, not characters: three fields were given, and the comment and the
  // bad line added none.
  EXPECT_EQ(variants.size(), 3u);
}

// Order and repeats are kept, so a test can check the ranking of a candidate list and not just its
// members.
std::vector<char32_t> chars(const Candidates& candidates) {
  std::vector<char32_t> out;
  for (const Candidate& c : candidates) out.push_back(c.c);
  return out;
}

std::vector<std::string> sources(const Candidates& candidates) {
  std::vector<std::string> out;
  for (const Candidate& c : candidates) out.push_back(c.source);
  return out;
}

// Builds Sources from text alone, without files. The variants text is read twice, once for its
// fields and once for the pairs marked the same. complete comes last, after the texts are in
// place.
Sources sources_of(const std::string& unicode_data, const std::string& unihan = "",
                   const std::string& readings = "") {
  Sources src;
  src.unicode = read_unicode_text(unicode_data);
  src.unihan = read_unihan_text(unihan);
  src.related = read_marked_same_text(unihan);
  src.readings = read_readings_text(readings);
  complete(src);
  return src;
}

// Forms are related through the character they decompose to: U+FE50, U+FF0C and U+FE10 all name
// U+002C. The wide form leads, then the base, then the vertical one, and the source label records
// the step taken.
TEST(Candidates, PresentationFormsFullWidthFirst) {
  const Sources src = sources_of(
      "002C;COMMA;Po;0;CS;;;;;N;;;;;\n"
      "FE10;PRESENTATION FORM FOR VERTICAL COMMA;Po;0;ON;<vertical> 002C;;;;N;;;;;\n"
      "FE50;SMALL COMMA;Po;0;CS;<small> 002C;;;;N;;;;;\n"
      "FF0C;FULLWIDTH COMMA;Po;0;CS;<wide> 002C;;;;N;;;;;\n"
      "FF61;HALFWIDTH IDEOGRAPHIC FULL STOP;Po;0;ON;<narrow> 3002;;;;N;;;;;\n");
  const Candidates small = presentation_forms(src, U'\uFE50');
  EXPECT_EQ(chars(small), (std::vector<char32_t>{0xFF0C, 0x002C, 0xFE10}));
  EXPECT_EQ(sources(small), (std::vector<std::string>{"unicode:small>wide", "unicode:small>base",
                                                      "unicode:small>vertical"}));
  // U+3002 has no line of its own here; it is known only from the decomposition of U+FF61, and
  // that is enough.
  EXPECT_EQ(chars(presentation_forms(src, U'\u3002')), (std::vector<char32_t>{0xFF61}));
  EXPECT_TRUE(presentation_forms(src, U'\u4E00').empty());
}

TEST(Candidates, BoxPiecesKeepTheirShape) {
  const Sources src = sources_of(
      "2500;BOX DRAWINGS LIGHT HORIZONTAL;So;0;ON;;;;;N;;;;;\n"
      "2501;BOX DRAWINGS HEAVY HORIZONTAL;So;0;ON;;;;;N;;;;;\n"
      "2505;BOX DRAWINGS HEAVY TRIPLE DASH HORIZONTAL;So;0;ON;;;;;N;;;;;\n"
      "250C;BOX DRAWINGS LIGHT DOWN AND RIGHT;So;0;ON;;;;;N;;;;;\n"
      "250D;BOX DRAWINGS DOWN LIGHT AND RIGHT HEAVY;So;0;ON;;;;;N;;;;;\n"
      "2550;BOX DRAWINGS DOUBLE HORIZONTAL;So;0;ON;;;;;N;;;;;\n"
      "2552;BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE;So;0;ON;;;;;N;;;;;\n"
      "256D;BOX DRAWINGS LIGHT ARC DOWN AND RIGHT;So;0;ON;;;;;N;;;;;\n");
  // GB's heavy lines: double where BIG5 has the piece, else light.
  EXPECT_EQ(chars(near_marks_gb_to_big5(src, U'\u2501')), (std::vector<char32_t>{0x2550, 0x2500}));
  // The heavy arm alone turns double: down light and right heavy gives down single and right
  // double, then the all-light corner as second choice.
  EXPECT_EQ(chars(near_marks_gb_to_big5(src, U'\u250D')), (std::vector<char32_t>{0x2552, 0x250C}));
  // A dashed heavy line goes straight to the solid light one, although the double line U+2550 is
  // in the data.
  EXPECT_EQ(chars(near_marks_gb_to_big5(src, U'\u2505')), (std::vector<char32_t>{0x2500}));
  // BIG5's double lines heavy, its rounded corners square.
  EXPECT_EQ(chars(near_marks_big5_to_gb(src, U'\u2552')), (std::vector<char32_t>{0x250D, 0x250C}));
  EXPECT_EQ(sources(near_marks_big5_to_gb(src, U'\u256D')),
            (std::vector<std::string>{"box:light"}));
  // U+2500 is already light and solid, so no other piece is offered for it.
  EXPECT_TRUE(near_marks_gb_to_big5(src, U'\u2500').empty());
}

TEST(Candidates, UnihanVariantsThatMeanTheSameInOrder) {
  const std::string variants =
      "U+59B3\tkSemanticVariant\tU+5976<kFenn\n"
      "U+59B3\tkSpecializedSemanticVariant\tU+4F60\n"
      "U+70AE\tkSemanticVariant\tU+7832 U+70B0\n"
      "U+7832\tkSemanticVariant\tU+70AE\n"
      "U+7832\tkSimplifiedVariant\tU+9999\n"
      "U+6E51\tkSpecializedSemanticVariant\tU+9191<kMeyerWempe\n"
      "U+96DD\tkSemanticVariant\tU+7C0C<kCowles\n"
      "U+5231\tkSemanticVariant\tU+5275<kHanYu:TZ\n";
  // U+5231 and U+5275 have no reading or definition here, so it is the TZ mark, not a shared
  // meaning, that relates them. U+9999 has none either: a simplified variant is taken without
  // comparing meanings.
  const std::string readings =
      "U+70AE\tkMandarin\tpào\nU+70AE\tkDefinition\tlarge gun, cannon; artillery\n"
      "U+7832\tkHanyuPinyin\t42391.010:pào\nU+7832\tkDefinition\tgun, cannon\n"
      "U+70B0\tkMandarin\tpáo\nU+70B0\tkDefinition\troast, broil; bake\n"
      "U+59B3\tkMandarin\tnǎi\nU+59B3\tkDefinition\tyou (female)\n"
      "U+5976\tkMandarin\tnǎi\nU+5976\tkDefinition\tmilk; breasts; nurse\n"
      "U+6E51\tkMandarin\txǔ\nU+6E51\tkDefinition\tto strain spirits\n"
      "U+9191\tkMandarin\txǔ\nU+9191\tkDefinition\tto strain spirits\n"
      "U+96DD\tkMandarin\tyōng\nU+96DD\tkDefinition\tmarsh; pool; harmonious\n"
      "U+7C0C\tkMandarin\tsù\nU+7C0C\tkDefinition\t(of flower petals) falling\n";
  Sources src = sources_of("", variants, readings);
  // A simplified variant first, then the semantic ones of the same reading
  // and meaning: 砲 and 炮 are guns, 炰 (another reading) is roasting.
  EXPECT_EQ(chars(unihan_simplified(src, U'\u7832')), (std::vector<char32_t>{0x9999, 0x70AE}));
  // pào and páo both lose their tone, so U+70B0 shares "pao" with U+70AE. No word of "roast,
  // broil; bake" occurs in "large gun, cannon; artillery", and so the two are not alike.
  EXPECT_EQ(chars(unihan_traditional(src, U'\u70AE')), (std::vector<char32_t>{0x7832}));
  // 妳 is 你 in today's text; 奶 (milk), read alike, means something else.
  EXPECT_EQ(chars(unihan_simplified(src, U'\u59B3')), (std::vector<char32_t>{0x4F60}));
  // 雝 (a marsh) and 簌 (falling petals) have neither reading nor sense in common.
  EXPECT_TRUE(unihan_simplified(src, U'\u96DD').empty());
  // A source that marks two semantic variants the same ("kHanYu:TZ") is enough.
  EXPECT_EQ(chars(unihan_traditional(src, U'\u5231')), (std::vector<char32_t>{0x5275}));
  // A specialized variant means the same only in some contexts: it answers
  // only where another source relates the two, read and defined alike or not.
  EXPECT_TRUE(unihan_simplified(src, U'\u6E51').empty());
  // The pair is added after complete has run and still counts, so related is consulted at the time
  // of the call. One direction is enough for asking from U+6E51.
  src.related.insert({U'\u6E51', U'\u9191'});
  EXPECT_EQ(chars(unihan_simplified(src, U'\u6E51')), (std::vector<char32_t>{0x9191}));
}

// The readings come from four different fields, so the comparisons below also show that a syllable
// matches whichever field gave it.
TEST(Meanings, ReadingsWithoutTonesAndTheWordsOfTheMandarinSenses) {
  const Readings readings = read_readings_text(
      "U+554D\tkMandarin\ttūn\n"
      "U+554D\tkDefinition\tcreak; (Cant.) to babble, gibberish\n"
      "U+5428\tkHanyuPinyin\t10588.010:tún,tǔn,dūn\n"
      "U+5428\tkDefinition\tmetric ton; (Cant.) to babble, gibberish\n"
      "U+961D\tkMandarin\tfù\nU+961D\tkDefinition\tplace; Kangxi radical 170\n"
      "U+961C\tkXHC1983\t0347.020:fù\n"
      "U+961C\tkDefinition\tmound; abundant, ample, numerous; Kangxi radical 170\n"
      "U+7950\tkMandarin\tyòu\nU+7950\tkDefinition\tdivine intervention, protection\n"
      "U+4F51\tkTGHZ2013\t445.010:yòu\nU+4F51\tkDefinition\thelp, protect, bless\n"
      "U+5973\tkMandarin\tnǚ\n");
  // Three readings leave two syllables, since tún and tǔn both become "tun".
  EXPECT_EQ(readings.syllables.at(0x5428), (std::set<std::string>{"tun", "dun"}));
  // Only the tone goes: ǚ keeps its two dots and does not become "u".
  EXPECT_EQ(readings.syllables.at(0x5973), (std::set<std::string>{"nü"}));
  // Only a Cantonese sense in common: not the same.
  EXPECT_EQ(readings.words.at(0x554D), (std::set<std::string>{"creak"}));
  // Both are read "tun", but the words left are "creak" against "metric" and "ton".
  EXPECT_FALSE(read_and_defined_alike(readings, 0x554D, 0x5428));
  // One radical under its two shapes; "protection" and "protect".
  EXPECT_TRUE(read_and_defined_alike(readings, 0x961D, 0x961C));
  // "protection" loses "ion" and meets "protect"; the reading "you" comes from kMandarin on one
  // side and kTGHZ2013 on the other.
  EXPECT_TRUE(read_and_defined_alike(readings, 0x7950, 0x4F51));
  // The readings already differ. U+5973 also has no definition here, so it has no words to share.
  EXPECT_FALSE(read_and_defined_alike(readings, 0x7950, 0x5973));
}

// U+5426 is left out because its only type is B. U+5F17 gets in through its second source,
// "kFenn:T", though the first has no type. U+7C97 has a source but no type, so it gives no pair.
// Each accepted variant appears both ways round.
TEST(Meanings, SemanticVariantsASourceMarksTheSame) {
  const Pairs marked = read_marked_same_text(
      "U+5231\tkSemanticVariant\tU+5275<kHanYu:TZ\n"
      "U+4E0D\tkSemanticVariant\tU+5426<kHanYu:B U+5F17<kMatthews,kFenn:T\n"
      "U+9EA4\tkSemanticVariant\tU+7C97<kMatthews\n");
  EXPECT_EQ(marked,
            (Pairs{{0x5231, 0x5275}, {0x5275, 0x5231}, {0x4E0D, 0x5F17}, {0x5F17, 0x4E0D}}));
}

// The characters of a word are matched by position, so its forms must have the same number of
// characters. U+2BAC7 takes four bytes in UTF-8 where 噁 takes three, so a comparison of byte
// lengths would wrongly drop that word.
TEST(Use, CountsEachCharacterOfEachWordWithItsFrequency) {
  const Use use = read_use_text(
      "分钟\t6285\t分鐘\t分钟\n"
      "钟情\t123\t鍾情\t钟情\n"
      "钟\t900\t鍾\t钟\n"
      "二恶英\t5\t二噁英\t二𫫇英\n"  // the same length in characters
      "坏行\t7\t壞\t坏\n"                      // not: left out
      "no frequency\tx\tA\tA\n");
  // 鍾 adds up over two words: 123 from 钟情 and 900 from 钟 make 1023.
  EXPECT_EQ(use.forward.at(U'钟'),
            (std::map<char32_t, std::uint64_t>{{U'鐘', 6285}, {U'鍾', 1023}}));
  EXPECT_EQ(use.reverse.at(U'鍾'), (std::map<char32_t, std::uint64_t>{{U'钟', 1023}}));
  // The reverse count pairs 噁 with the character of the fourth column, not with 恶 from the first.
  EXPECT_EQ(use.reverse.at(U'噁').at(U'\U0002BAC7'), 5u);
  EXPECT_FALSE(use.forward.count(U'坏'));
  EXPECT_FALSE(use.forward.count(U'n'));
}

// The chart holds only 鍾 and 鐘, so 钟 is passed over as a candidate. 鍾 is offered twice but appears
// once in the evidence, which lists the higher count first.
TEST(Use, TheMostUsedOfTheChartsCandidatesWithItsEvidence) {
  Chart chart;
  chart.from_unicode = {{U'鍾', 0xC1E9}, {U'鐘', 0xC4C1}};
  const Candidates candidates = {
      {U'鍾', "opencc:ST"}, {U'鐘', "opencc:ST"}, {U'钟', "same"}, {U'鍾', "opencc:TS-inverse"}};
  const std::map<char32_t, std::uint64_t> use = {{U'鐘', 11713}, {U'鍾', 8901}};
  const auto chosen = most_used_in(chart, candidates, &use);
  // Must be an ASSERT, as the optional is dereferenced below.
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->code, 0xC4C1);
  EXPECT_EQ(chosen->source, "opencc:ST");
  EXPECT_EQ(chosen->evidence, "use:鐘11713,鍾8901");
  // No count, or a tie: the sources' own order.
  EXPECT_EQ(most_used_in(chart, candidates, nullptr)->code, 0xC1E9);
  const std::map<char32_t, std::uint64_t> tie = {{U'鐘', 5}, {U'鍾', 5}};
  EXPECT_EQ(most_used_in(chart, candidates, &tie)->code, 0xC1E9);
  // One character the chart has: no choice, no evidence.
  const auto single = most_used_in(chart, {{U'钟', "same"}, {U'鐘', "opencc:ST"}}, &use);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->evidence, "");
  // No candidate is in the chart, so there is no choice, whatever the counts say.
  EXPECT_FALSE(most_used_in(chart, {{U'钟', "same"}}, &use));
}

// The first answer takes two steps: ST gives 裏 as its first form of 里, and TW turns that into 裡.
// The ST forms follow in their own order, then the characters that TS maps to 里, then 里 itself.
// Repeats stay in the list, and the expected order is part of the contract.
TEST(Candidates, OpenccFormsAsTheTableAlwaysChose) {
  // sources_of takes no OpenCC text, so the fields are filled by hand and complete is called after
  // the last of them.
  Sources src;
  src.st = read_opencc_text("里\t裏 裡 里\n");
  src.tw = read_opencc_text("裏\t裡\n");
  src.ts = read_opencc_text("裡\t里\n裏\t里\n");
  complete(src);
  EXPECT_EQ(chars(opencc_traditional(src, U'里')),
            (std::vector<char32_t>{U'裡', U'裏', U'裡', U'里', U'裏', U'裡', U'里'}));
  EXPECT_EQ(sources(opencc_traditional(src, U'里')),
            (std::vector<std::string>{"opencc:TW", "opencc:ST", "opencc:ST", "opencc:ST",
                                      "opencc:TS-inverse", "opencc:TS-inverse", "same"}));
  EXPECT_EQ(chars(opencc_simplified(src, U'裡')), (std::vector<char32_t>{U'里', U'裡', U'里'}));
}

}  // namespace
}  // namespace gen_gb2big
