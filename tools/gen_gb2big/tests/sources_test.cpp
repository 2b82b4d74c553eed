// The generator's readers of the public data and the candidates each source
// gives, on small pieces of that data written here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "box_drawing.h"
#include "candidates.h"
#include "char_data.h"

namespace gen_gb2big {
namespace {

using W = Weight;

// One name and the piece expected from it; an empty `piece` means the name must be refused. The
// four arms stand in the order up, down, left, right, as DOWN AND RIGHT filling the second and
// fourth shows.
struct PieceCase {
  const char* name;
  std::optional<BoxPiece> piece;
};

TEST(BoxPiece, ShapesFromNames) {
  // The names put their weights in different places: one weight for the whole piece, one after
  // each direction, one before each, or one shared by two directions (RIGHT DOWN LIGHT). SINGLE
  // counts as light. DOUBLE in DOUBLE DASH counts dashes and is no weight, so that piece has light
  // arms. Dashes and arcs keep their arms but are not solid.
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
    // A mismatch ends the test here, so `c.piece` is never dereferenced below while empty.
    ASSERT_EQ(piece.has_value(), c.piece.has_value()) << c.name;
    if (piece) {
      EXPECT_TRUE(piece->arms == c.piece->arms) << c.name;
      EXPECT_EQ(piece->solid, c.piece->solid) << c.name;
    }
  }
}

TEST(Unihan, ValuesWithoutTheirSourceTags) {
  // The text mixes what the reader must cope with: a comment, values with and without a tag after
  // `<`, two values in a field, a line ending in CR LF and a line with no fields.
  const Variants variants = read_unihan_text(
      "# comment\n"
      "U+59B3\tkSemanticVariant\tU+5976<kFenn U+5B2D<kMatthews\n"
      "U+59B3\tkSpecializedSemanticVariant\tU+4F60 U+60A8\n"
      "U+53C1\tkTraditionalVariant\tU+53C4\r\n"
      "not a line\n");
  EXPECT_EQ(variants.at("kSemanticVariant").at(0x59B3), (std::vector<char32_t>{0x5976, 0x5B2D}));
  EXPECT_EQ(variants.at("kSpecializedSemanticVariant").at(0x59B3),
            (std::vector<char32_t>{0x4F60, 0x60A8}));
  // The value before the carriage return must come out whole, as 0x53C4.
  EXPECT_EQ(variants.at("kTraditionalVariant").at(0x53C1), (std::vector<char32_t>{0x53C4}));
  // Three field names, one for each good line: neither the comment nor the malformed line may add
  // a key.
  EXPECT_EQ(variants.size(), 3u);
}

// Order and repeats are kept, so a comparison with this list also checks the ranking of the
// candidates.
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

// Builds the sources from text alone, with no OpenCC tables. `complete` comes after both readers,
// once the fields it works on are filled; a test that fills `Sources` itself has to call it too.
Sources sources_of(const std::string& unicode_data, const std::string& unihan = "") {
  Sources src;
  src.unicode = read_unicode_text(unicode_data);
  src.unihan = read_unihan_text(unihan);
  complete(src);
  return src;
}

TEST(Candidates, PresentationFormsFullWidthFirst) {
  const Sources src = sources_of(
      "002C;COMMA;Po;0;CS;;;;;N;;;;;\n"
      "FE10;PRESENTATION FORM FOR VERTICAL COMMA;Po;0;ON;<vertical> 002C;;;;N;;;;;\n"
      "FE50;SMALL COMMA;Po;0;CS;<small> 002C;;;;N;;;;;\n"
      "FF0C;FULLWIDTH COMMA;Po;0;CS;<wide> 002C;;;;N;;;;;\n"
      "FF61;HALFWIDTH IDEOGRAPHIC FULL STOP;Po;0;ON;<narrow> 3002;;;;N;;;;;\n");
  // U+FE50 is a small form of U+002C. The forms that share this base are reached through it: the
  // wide U+FF0C first, then the base itself, then the vertical U+FE10. The character asked about
  // is not among its own candidates.
  const Candidates small = presentation_forms(src, U'\uFE50');
  EXPECT_EQ(chars(small), (std::vector<char32_t>{0xFF0C, 0x002C, 0xFE10}));
  // A label names the form started from, then the form reached; `base` is the plain character.
  EXPECT_EQ(sources(small), (std::vector<std::string>{"unicode:small>wide", "unicode:small>base",
                                                      "unicode:small>vertical"}));
  // The opposite direction: U+3002 has no record of its own here and is found only as the base in
  // U+FF61's record.
  EXPECT_EQ(chars(presentation_forms(src, U'\u3002')), (std::vector<char32_t>{0xFF61}));
  EXPECT_TRUE(presentation_forms(src, U'\u4E00').empty());
}

TEST(Candidates, BoxPiecesKeepTheirShape) {
  // Only pieces with a record here can be found by shape, so this list decides which candidates
  // the checks below can expect.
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
  // Each arm is changed by itself: the heavy right arm becomes double and the light down arm
  // stays, which gives U+2552. The all-light corner U+250C follows.
  EXPECT_EQ(chars(near_marks_gb_to_big5(src, U'\u250D')), (std::vector<char32_t>{0x2552, 0x250C}));
  // A dashed heavy line gives only the solid light one, although the double line U+2550 is in the
  // data.
  EXPECT_EQ(chars(near_marks_gb_to_big5(src, U'\u2505')), (std::vector<char32_t>{0x2500}));
  // BIG5's double lines heavy, its rounded corners square.
  EXPECT_EQ(chars(near_marks_big5_to_gb(src, U'\u2552')), (std::vector<char32_t>{0x250D, 0x250C}));
  EXPECT_EQ(sources(near_marks_big5_to_gb(src, U'\u256D')),
            (std::vector<std::string>{"box:light"}));
  // A light solid line has no nearer shape to fall back on, and is not offered as its own
  // substitute.
  EXPECT_TRUE(near_marks_gb_to_big5(src, U'\u2500').empty());
}

TEST(Candidates, UnihanVariantsInOrder) {
  // U+59B3's semantic variant is written before its specialized one, yet U+4F60, the specialized
  // one, must come out first: the order of the lines does not set the ranking.
  const Sources src = sources_of("",
                                 "U+59B3\tkSemanticVariant\tU+5976<kFenn\n"
                                 "U+59B3\tkSpecializedSemanticVariant\tU+4F60\n"
                                 "U+70AE\tkSemanticVariant\tU+7832 U+70B0\n"
                                 "U+7832\tkSemanticVariant\tU+70AE\n"
                                 "U+7832\tkSimplifiedVariant\tU+9999\n");
  // A simplified variant first, then the semantic ones.
  EXPECT_EQ(chars(unihan_simplified(src, U'\u7832')), (std::vector<char32_t>{0x9999, 0x70AE}));
  // With no traditional variant given, the semantic variants serve, in the order they are written
  // in the field.
  EXPECT_EQ(chars(unihan_traditional(src, U'\u70AE')), (std::vector<char32_t>{0x7832, 0x70B0}));
  // 妳 is 你 in today's text, whatever old dictionaries say.
  EXPECT_EQ(chars(unihan_simplified(src, U'\u59B3')), (std::vector<char32_t>{0x4F60, 0x5976}));
}

TEST(Candidates, OpenccFormsAsTheTableAlwaysChose) {
  Sources src;
  src.st = read_opencc_text("里\t裏 裡 里\n");
  src.tw = read_opencc_text("裏\t裡\n");
  src.ts = read_opencc_text("裡\t里\n裏\t里\n");
  complete(src);
  // Repeats stay in the list. The first 裡 is the ST form 裏 taken through the TW table; the ST
  // forms follow in their written order. The TS table read backwards gives 裏 (U+88CF) before 裡
  // (U+88E1), though its lines stand the other way round. The character itself closes the list.
  EXPECT_EQ(chars(opencc_traditional(src, U'里')),
            (std::vector<char32_t>{U'裡', U'裏', U'裡', U'里', U'裏', U'裡', U'里'}));
  EXPECT_EQ(sources(opencc_traditional(src, U'里')),
            (std::vector<std::string>{"opencc:TW", "opencc:ST", "opencc:ST", "opencc:ST",
                                      "opencc:TS-inverse", "opencc:TS-inverse", "same"}));
  // 里 comes first and again at the end, with 裡 itself between them, so being unchanged is not the
  // last choice here.
  EXPECT_EQ(chars(opencc_simplified(src, U'裡')), (std::vector<char32_t>{U'里', U'裡', U'里'}));
}

}  // namespace
}  // namespace gen_gb2big
