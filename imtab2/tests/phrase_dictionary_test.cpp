/*
 * Checks convert_table() on tables built in memory, without running the program. convert() passes
 * a string on as bytes, and the tests compare what comes back: the records, the line count, the
 * line that stopped the conversion and the positions of the progress dots. Expected records are
 * put together from their content by rec() and index_field(), so a case states the bytes that
 * matter and not the padding. The cases stand in arrays, and the loops add the current one to the
 * trace of a failure.
 */
#include "phrase_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imtab2::convert_table;
using imtab2::Dictionary;

// A view without ownership: the string must live as long as the span is used. In convert() it
// does, since the Dictionary that comes back holds its own vectors.
std::span<const unsigned char> bytes_of(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

Dictionary convert(const std::string& table) {
  return convert_table(bytes_of(table));
}

std::string records_of(const Dictionary& d) {
  return {d.records.begin(), d.records.end()};
}

// A record: its content, then zero bytes up to 80.
std::string rec(const std::string& content) {
  std::string r = content;
  r.resize(80, '\0');
  return r;
}

// Fits an index of up to 20 bytes. A longer one would be cut here, while the converter keeps it
// whole, so the 25-byte case uses the index itself.
std::string index_field(const std::string& index) {
  std::string f = index;
  f.resize(20, ' ');
  return f;
}

// BIG5 characters of the tables and their ZTV internal codes.
const std::string kA440 = "\xA4\x40", kZ_A440 = "\xA3\x17";
const std::string kC940 = "\xC9\x40", kZ_C940 = "\xB9\xC8";
// The expected output for pairs out of range, such as 7F 41.
const std::string kBad = "\xFF\xFF";

struct Case {
  const char* name;
  std::string table;
  std::string records;
  std::size_t lines;
};

TEST(ConvertTable, RecordsOfEachKindOfLine) {
  const std::string i20 = "abcdefghijklmnopqrst", i25 = i20 + "uvwxy";
  // Before the first double-byte character of a line a space pads the index to 20 bytes; after it
  // a space becomes 00 20, so two give 00 20 00 20. Those strings are built with a length because
  // they contain zero bytes. In the last case a line ends at position 2 and one space follows,
  // which makes a second record of 20 spaces.
  const Case cases[] = {
      {"regular line", "ab " + kA440 + kC940 + "\r\n", rec(index_field("ab") + kZ_A440 + kZ_C940),
       1},
      {"empty table", "", "", 0},
      {"empty line", "\r\n", rec(""), 1},
      {"index only", "abc\r\n", rec("abc"), 1},
      {"index of 20 bytes", i20 + " " + kA440 + "\r\n", rec(i20 + kZ_A440), 1},
      {"index of 25 bytes", i25 + " " + kA440 + "\r\n", rec(i25 + kZ_A440), 1},
      {"several spaces after the index", "ab    " + kA440 + "\r\n",
       rec(index_field("ab") + kZ_A440), 1},
      {"two phrases, one space", "ab " + kA440 + " " + kC940 + "\r\n",
       rec(index_field("ab") + kZ_A440 + std::string("\0 ", 2) + kZ_C940), 1},
      {"two phrases, two spaces", "ab " + kA440 + "  " + kC940 + "\r\n",
       rec(index_field("ab") + kZ_A440 + std::string("\0 \0 ", 4) + kZ_C940), 1},
      {"phrase without index", kA440 + " " + kA440 + "\r\n",
       rec(kZ_A440 + std::string("\0 ", 2) + kZ_A440), 1},
      {"the next line starts without a phrase", kA440 + "\r\nab " + kC940 + "\r\n",
       rec(kZ_A440) + rec(index_field("ab") + kZ_C940), 2},
      {"tab and control bytes are ordinary", "a\tb\x01 " + kA440 + "\r\n",
       rec(index_field("a\tb\x01") + kZ_A440), 1},
      {"lead bytes 0x7F to 0xA0 and codes out of range",
       "x \x7F\x41\xA0\xFE\xFA\x40\xF9\xFF\xA1\x3F\xF9\xFE\r\n",
       rec(index_field("x") + kBad + kBad + kBad + kBad + kBad + "\xD7\xD4"), 1},
      // Mended line ends.
      {"LF alone ends a line", "ab " + kA440 + "\ncd " + kC940 + "\n",
       rec(index_field("ab") + kZ_A440) + rec(index_field("cd") + kZ_C940), 2},
      {"CR LF and LF mixed", "a\r\nb\nc\r\n", rec("a") + rec("b") + rec("c"), 3},
      {"lone CR is an ordinary byte", "a\rb\r\r\n", rec("a\rb\r"), 1},
      {"lead byte before CR LF takes the CR; the LF still ends the line", "a \xA4\r\nb\r\n",
       rec(index_field("a") + "\xA2\xE4") + rec("b"), 2},
      {"LF as a second byte does not end the line", "\xA4\nab\n",
       rec("\xA2\xE1"
           "ab"),
       1},
      {"last line without a line end is a whole record", "ab\r\ncd " + kA440,
       rec("ab") + rec(index_field("cd") + kZ_A440), 2},
      {"lone CR at the end", "a\r", rec("a\r"), 1},
      {"lead byte as the last byte is paired with zero", "a \xA4",
       rec(index_field("a") + "\xA2\xD7"), 1},
      {"space alone after the last line end", "a\n ", rec("a") + rec(index_field("")), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Dictionary d = convert(c.table);
    EXPECT_EQ(records_of(d), c.records);
    EXPECT_EQ(d.line_count, c.lines);
    EXPECT_FALSE(d.too_long_line);
  }
}

TEST(ConvertTable, RecordContentOf79BytesPassesAnd80Stops) {
  const std::string letters79(79, 'x');
  // These are 60 table bytes. After the index "a" the phrase starts at column 20, so the record
  // reaches 20 + 60 = 80 and stops, although the table line has just 62 bytes.
  const std::string phrase30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += kA440;
    return s;
  }();
  struct Stop {
    const char* name;
    std::string table;
    std::string records;  // the whole records before the stop
    std::optional<std::size_t> too_long;
    std::size_t lines;
  };
  const Stop cases[] = {
      {"79 bytes pass", letters79 + "\r\n", rec(letters79), std::nullopt, 1},
      {"80 bytes stop", letters79 + "x\r\n", "", 1, 1},
      {"stop names the third line", "a\r\nb\n" + letters79 + "xx\r\nc\r\n", rec("a") + rec("b"), 3,
       3},
      {"80 bytes of index and phrase", "a " + phrase30 + "\n", "", 1, 1},
      {"a last line without line end is checked too", "a\n" + letters79 + "x", rec("a"), 2, 2},
      {"79 bytes on a last line without line end", letters79, rec(letters79), std::nullopt, 1},
  };
  for (const Stop& c : cases) {
    SCOPED_TRACE(c.name);
    const Dictionary d = convert(c.table);
    EXPECT_EQ(records_of(d), c.records);
    EXPECT_EQ(d.too_long_line, c.too_long);
    EXPECT_EQ(d.line_count, c.lines);
  }
}

TEST(ConvertTable, ProgressDotsAtTokensOnMultiplesOfTen) {
  struct Dots {
    const char* name;
    std::string table;
    std::vector<std::size_t> dots;
  };
  // A dot is noted before its token is converted. The character at 9 and 10 moves the next token
  // to 11, so 10 is left out; in the last case the line end at 80 still gets its dot and then
  // stops the run.
  const Dots cases[] = {
      {"empty table", "", {}},
      {"25 single bytes", std::string(25, 'a'), {0, 10, 20}},
      {"a character over position 10 gives no dot", "123456789" + kA440 + "abcdefghij", {0, 20}},
      {"a CR LF over position 10 gives no dot", "123456789\r\nab", {0}},
      {"a LF at position 10 gives a dot", "1234567890\nab", {0, 10}},
      {"no dots after a stop",
       std::string(80, 'x') + "\r\n" + std::string(20, 'y'),
       {0, 10, 20, 30, 40, 50, 60, 70, 80}},
  };
  for (const Dots& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.table).dots, c.dots);
  }
}

TEST(ConvertTable, CountsLinesBeyond16Bits) {
  // 40000 is too much for a signed 16-bit counter, and 131070 for an unsigned one.
  for (std::size_t lines : {std::size_t{40000}, imtab2::kMaxTableSize}) {
    SCOPED_TRACE(lines);
    const Dictionary d = convert(std::string(lines, '\n'));
    EXPECT_EQ(d.line_count, lines);
    ASSERT_EQ(d.records.size(), lines * 80);
    // With the size checked above, a matching number of zeros shows that the records hold nothing
    // else.
    EXPECT_EQ(std::count(d.records.begin(), d.records.end(), 0), static_cast<long>(lines * 80));
  }
}

}  // namespace
