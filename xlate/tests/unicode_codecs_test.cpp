#include "unicode_codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "coder_helpers.h"
#include "unicode_maps.h"

namespace xlate {
namespace {

using testing::run_coder;

struct Case {
  std::string_view input;
  std::string_view output;
  std::uint64_t misses;
  std::uint64_t first;  // Misses::kNone when none
};

constexpr std::uint64_t kNone = Misses::kNone;

template <class Coder>
void check(const Case& c, TwoByteSet set) {
  // Every part size gives the same: a character may be cut anywhere.
  for (const std::size_t part : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.input.size()}) {
    Coder coder(set);
    EXPECT_EQ(run_coder(coder, c.input, std::max<std::size_t>(part, 1)), c.output)
        << "input " << ::testing::PrintToString(c.input) << " in parts of " << part;
    EXPECT_EQ(coder.misses().count, c.misses) << ::testing::PrintToString(c.input);
    EXPECT_EQ(coder.misses().first, c.first) << ::testing::PrintToString(c.input);
  }
}

TEST(TwoByteToUtf8, GbCases) {
  const Case cases[] = {
      {"abc\r\n", "abc\r\n", 0, kNone},
      {"\xB0\xA1", "\xE5\x95\x8A", 0, kNone},  // the first hanzi
      {"\xA1\xA1x\xF7\xFE", "\xE3\x80\x80x\xE9\xBD\x84", 0, kNone},
      {"\xA1\xF5", "\xE2\x96\xA1", 0, kNone},  // the white square itself
      {"a\xA2\xA1z", "a\xEF\xBF\xBDz", 1, 1},  // a code with no character
      {"ab\xB0", "ab\xEF\xBF\xBD", 1, 2},      // a lead byte cut off at the end
      {"\xB0"
       "a",
       "\xEF\xBF\xBD"
       "a",
       1, 0},                                          // a lead byte before ASCII
      {"\x80\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2, 0},  // bytes that begin nothing
  };
  for (const Case& c : cases) check<TwoByteToUtf8>(c, TwoByteSet::Gb);
}

TEST(TwoByteToUtf8, Big5Cases) {
  const Case cases[] = {
      {"\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87", 0, kNone},  // zhong wen
      {"\xA1\x40", "\xE3\x80\x80", 0, kNone},                      // a trail below 0x80
      {"\xA1\xBC", "\xE2\x96\xA1", 0, kNone},
      {"x\xA4", "x\xEF\xBF\xBD", 1, 1},
      {"\x80z", "\xEF\xBF\xBDz", 1, 0},
  };
  for (const Case& c : cases) check<TwoByteToUtf8>(c, TwoByteSet::Big5);
}

TEST(Utf8ToTwoByte, GbCases) {
  const Case cases[] = {
      {"abc\n", "abc\n", 0, kNone},
      {"\xE5\x95\x8A", "\xB0\xA1", 0, kNone},
      {"a\xE2\x82\xAC", "a\xA1\xF5", 1, 1},                // the euro sign: no GB code
      {"\xF0\x9F\x98\x80!", "\xA1\xF5!", 1, 0},            // beyond the plane
      {"\xC0\x80", "\xA1\xF5\xA1\xF5", 2, 0},              // an overlong NUL
      {"\xED\xA0\x80", "\xA1\xF5\xA1\xF5\xA1\xF5", 3, 0},  // a surrogate
      {"\xE5\x95", "\xA1\xF5", 1, 0},                      // cut off at the end
      {"\xE5\x95z", "\xA1\xF5z", 1, 0},                    // broken by ASCII
      {"z\xBF", "z\xA1\xF5", 1, 1},                        // a lone continuation byte
      {"\xF4\x90\x80\x80", "\xA1\xF5\xA1\xF5\xA1\xF5\xA1\xF5", 4, 0},
  };
  for (const Case& c : cases) check<Utf8ToTwoByte>(c, TwoByteSet::Gb);
}

TEST(Utf8ToTwoByte, Big5Cases) {
  const Case cases[] = {
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xA4\xA4\xA4\xE5", 0, kNone},
      {"\xE4\xBB\xAC", "\xA1\xBC", 1, 0},  // a simplified form: no BIG5 code
  };
  for (const Case& c : cases) check<Utf8ToTwoByte>(c, TwoByteSet::Big5);
}

TEST(UnicodeCodecs, StopAtFirstWritesNothingAfterIt) {
  TwoByteToUtf8 to_utf8(TwoByteSet::Gb, true);
  EXPECT_EQ(run_coder(to_utf8,
                      "ab\xA2\xA1"
                      "cd\xB0",
                      64),
            "ab");
  EXPECT_EQ(to_utf8.misses().count, 1u);
  EXPECT_EQ(to_utf8.misses().first, 2u);
  Utf8ToTwoByte from_utf8(TwoByteSet::Big5, true);
  EXPECT_EQ(run_coder(from_utf8, "x\xE4\xBB\xACy\xFF", 1), "x");
  EXPECT_EQ(from_utf8.misses().first, 1u);
}

// A code read as a character that has another code, the one written for it.
bool read_one_way(TwoByteSet set, unsigned lead, unsigned trail) {
  const std::uint16_t* list =
      set == TwoByteSet::Gb ? unicode_maps::kGbOneWay : unicode_maps::kBig5OneWay;
  const std::size_t size =
      set == TwoByteSet::Gb ? unicode_maps::kGbOneWaySize : unicode_maps::kBig5OneWaySize;
  return std::find(list, list + size, lead << 8 | trail) != list + size;
}

TEST(UnicodeCodecs, ACodeReadOneWayIsWrittenAsTheOther) {
  TwoByteToUtf8 there(TwoByteSet::Big5);
  EXPECT_EQ(run_coder(there, "\xA2\xCC\xA4\x51", 64), "\xE5\x8D\x81\xE5\x8D\x81");  // ten, twice
  Utf8ToTwoByte back(TwoByteSet::Big5);
  EXPECT_EQ(run_coder(back, "\xE5\x8D\x81", 64), "\xA4\x51");
}

// Every other code of each set to UTF-8 and back gives the code again.
TEST(UnicodeCodecs, EveryCodeGoesBothWays) {
  for (const TwoByteSet set : {TwoByteSet::Gb, TwoByteSet::Big5}) {
    std::string codes;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const std::uint16_t c = set == TwoByteSet::Gb ? unicode_maps::gb_to_unicode(lead, trail)
                                                      : unicode_maps::big5_to_unicode(lead, trail);
        if (c == 0 || read_one_way(set, lead, trail)) continue;
        codes += static_cast<char>(lead);
        codes += static_cast<char>(trail);
      }
    }
    EXPECT_GT(codes.size(), 2u * 7000);
    TwoByteToUtf8 there(set);
    const std::string utf8 = run_coder(there, codes, 4096);
    Utf8ToTwoByte back(set);
    EXPECT_EQ(run_coder(back, utf8, 4093), codes);
    EXPECT_EQ(there.misses().count + back.misses().count, 0u);
  }
}

}  // namespace
}  // namespace xlate
