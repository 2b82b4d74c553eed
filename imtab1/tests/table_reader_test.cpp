/*
 * Feeds small tables to GetLine through a SpanSource and checks the rows it gives and the result
 * that ends the reading. Most checks go through read_all, which turns each row into text such as
 * "abc     |A317" and stops at the first result that is not Row. One test calls GetLine directly
 * to see where the source stands between rows, and another fixes the numbers error_slot gives for
 * the malformed kinds.
 */
#include "table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_slots.h"
#include "span_source.h"

namespace {

using imtab1::BUF;
using imtab1::LineResult;

struct Read {
  std::vector<std::string> rows;  // index string, '|', code as 4 hex digits
  LineResult last = LineResult::End;
};

// The span only points into the text, so the text must outlive any source made from it.
std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Rows read before a malformed one are kept, so a case can check both what was accepted and why
// reading stopped. End is returned in last as well, which makes a normal finish an expected value
// like the others.
Read read_all(std::string_view table) {
  imtab1::SpanSource in(bytes_of(table));
  Read read;
  for (;;) {
    // A fresh zeroed row each time keeps bytes of the previous row from hiding a field that
    // GetLine failed to fill.
    BUF row{};
    read.last = imtab1::GetLine(in, row);
    if (read.last != LineResult::Row) return read;
    EXPECT_EQ(row.String[8], '\0');
    char code[8];
    std::snprintf(code, sizeof code, "%02X%02X", row.Chinese[0], row.Chinese[1]);
    read.rows.push_back(std::string(row.String, 8) + "|" + code);
  }
}

struct Case {
  const char* name;
  std::string table;
  std::vector<std::string> rows;
  LineResult last;
};

TEST(GetLine, ReadsRowsAndStopsOnMalformedOnes) {
  // Codes are compared after renumbering: A440 becomes A317 and A441 becomes A318. A CR after a
  // lead byte counts as its trail byte unless a line end or the end of the table follows: A40D
  // lies 33 hex below A440 and gives A317 - 33 = A2E4, while A4 before CR LF is NoCharacter. A
  // printable ninth index byte gives IndexTooLong, but 80 hex in that place gives BadIndexByte. An
  // empty line is BadIndexByte too, whereas an empty table is simply End.
  const Case cases[] = {
      {"crlf row", "ABC \xA4\x40\r\n", {"abc     |A317"}, LineResult::End},
      {"lf alone",
       "abc \xA4\x40\nx \xA4\x41\n",
       {"abc     |A317", "x       |A318"},
       LineResult::End},
      {"cr cr lf ends at its lf",
       "ab \xA4\x40\r\r\ncd \xA4\x41\r\n",
       {"ab      |A317", "cd      |A318"},
       LineResult::End},
      {"last row without line end kept",
       "ab \xA4\x40\r\ncd \xA4\x41",
       {"ab      |A317", "cd      |A318"},
       LineResult::End},
      {"eight characters", "abcdefgh \xA4\x40\r\n", {"abcdefgh|A317"}, LineResult::End},
      {"nine characters",
       "ab \xA4\x40\r\nabcdefghi \xA4\x40\r\ncd \xA4\x41\r\n",
       {"ab      |A317"},
       LineResult::IndexTooLong},
      {"spaces and ascii skipped", "ab  x-y  \xA4\x40\r\n", {"ab      |A317"}, LineResult::End},
      {"only the first character",
       "ab \xA4\x40\xA4\x41 tail\r\n",
       {"ab      |A317"},
       LineResult::End},
      {"mixed case lowered", "AbC!~Z \xA4\x40\r\n", {"abc!~z  |A317"}, LineResult::End},
      {"gb code renumbered", "ni \xC4\xE3\r\n", {"ni      |B738"}, LineResult::End},
      {"code outside big5", "ab \x81\x40\r\n", {"ab      |FFFF"}, LineResult::End},
      {"0x7f is a lead byte", "ab \x7F\xA1\r\n", {"ab      |FFFF"}, LineResult::End},
      {"cr as trail byte before other byte",
       "ab \xA4\rX\r\ncd \xA4\x41\r\n",
       {"ab      |A2E4", "cd      |A318"},
       LineResult::End},
      {"no character before crlf", "ab \r\ncd \xA4\x41\r\n", {}, LineResult::NoCharacter},
      {"no character before lf", "ab x\ncd \xA4\x41\r\n", {}, LineResult::NoCharacter},
      {"lead byte before crlf", "ab \xA4\r\ncd \xA4\x41\r\n", {}, LineResult::NoCharacter},
      {"lead byte before lf",
       "ok \xA4\x40\nab \xA4\ncd \xA4\x41\r\n",
       {"ok      |A317"},
       LineResult::NoCharacter},
      {"lead byte then cr at the end", "ab \xA4\r", {}, LineResult::NoCharacter},
      {"lead byte at the end", "ab \xA4", {}, LineResult::NoCharacter},
      {"space at the end", "ab ", {}, LineResult::NoCharacter},
      {"index at the end", "ok \xA4\x40\r\nab", {"ok      |A317"}, LineResult::NoCharacter},
      {"leading space", " ab \xA4\x40\r\n", {}, LineResult::LeadingSpace},
      {"empty line",
       "ab \xA4\x40\r\n\r\ncd \xA4\x41\r\n",
       {"ab      |A317"},
       LineResult::BadIndexByte},
      {"tab after index", "ab\t\xA4\x40\r\n", {}, LineResult::BadIndexByte},
      {"no space after index", "abc\r\n", {}, LineResult::BadIndexByte},
      {"end-of-file mark", "ab \xA4\x40\r\n\x1a", {"ab      |A317"}, LineResult::BadIndexByte},
      {"character in place of index", "\xA4\x40 ab\r\n", {}, LineResult::BadIndexByte},
      {"ninth byte not printable", "abcdefgh\x80 \xA4\x40\r\n", {}, LineResult::BadIndexByte},
      {"empty file", "", {}, LineResult::End},
  };
  for (const Case& c : cases) {
    // The name is the only thing that tells which case failed, since the checks are shared by the
    // whole loop.
    SCOPED_TRACE(c.name);
    const Read read = read_all(c.table);
    EXPECT_EQ(read.rows, c.rows);
    EXPECT_EQ(read.last, c.last);
  }
}

TEST(GetLine, ARowEndsRightAfterItsLineFeed) {
  const std::string table = "ab \xA4\x40 junk\r\r\nc \xA4\x41";
  imtab1::SpanSource in(bytes_of(table));
  BUF row{};
  ASSERT_EQ(imtab1::GetLine(in, row), LineResult::Row);
  // The line feed is at offset 12, after the ignored tail and both CRs, so the next row must start
  // at 13; stopping at the first CR would leave bytes that spoil the next index.
  EXPECT_EQ(in.position(), table.find('\n') + 1);
  ASSERT_EQ(imtab1::GetLine(in, row), LineResult::Row);
  // The row is reused, so this also shows that the padding overwrites the b left from "ab".
  EXPECT_EQ(std::string(row.String), "c       ");
  EXPECT_EQ(imtab1::GetLine(in, row), LineResult::End);
}

// The numbers are written out on purpose: reordering the slots must fail here rather than silently
// pair a result with another message.
TEST(GetLine, ErrorsNameTheirSlots) {
  EXPECT_EQ(static_cast<int>(imtab1::error_slot(LineResult::BadIndexByte)), 0);
  EXPECT_EQ(static_cast<int>(imtab1::error_slot(LineResult::LeadingSpace)), 3);
  EXPECT_EQ(static_cast<int>(imtab1::error_slot(LineResult::NoCharacter)), 4);
  EXPECT_EQ(static_cast<int>(imtab1::error_slot(LineResult::IndexTooLong)), 5);
}

}  // namespace
