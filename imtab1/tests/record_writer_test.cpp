/*
 * Checks how table rows become fixed-length dictionary records and the registry line describing
 * them. Rows built by row go through layout_of, whose result both write_records and registry_line
 * need: nLine is the record length in bytes and ALine the number of groups. In the cases, rows
 * with the same index string stand next to each other.
 */
#include "record_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using imtab1::BUF;

// The index may have at most 8 bytes; the memcpy does not check, and a longer one would run past
// the padded field.
BUF row(std::string_view index, unsigned char hi, unsigned char lo) {
  BUF r{};
  std::memset(r.String, ' ', 8);
  std::memcpy(r.String, index.data(), index.size());
  r.String[8] = '\0';
  r.Chinese[0] = hi;
  r.Chinese[1] = lo;
  return r;
}

struct StringSink {
  std::string bytes;
  void write(std::span<const unsigned char> data) { bytes.append(data.begin(), data.end()); }
};

TEST(RecordWriter, OneRecordPerGroupPaddedToTheLargest) {
  struct Case {
    std::vector<BUF> rows;
    int nLine, ALine;
    std::string bytes;
  };
  // In the first case ni has the most characters, two, so each record takes 8 + 2 * 2 = 12 bytes
  // and a is filled up with two spaces.
  const Case cases[] = {
      {{row("a", 'Z', 'z'), row("ni", 'Y', 'y'), row("ni", 'X', 'x')},
       12,
       2,
       "a       Zz  ni      YyXx"},
      {{row("one", 0xA3, 0x17)}, 10, 1, "one     \xA3\x17"},
      {{row("s", 1, 2), row("s", 3, 4), row("s", 0xFF, 0xFF)},
       14,
       1,
       std::string("s       \x01\x02\x03\x04\xFF\xFF", 14)},
      // The largest group is the last one.
      {{row("a", 'A', 'a'), row("b", 'B', 'b'), row("b", 'C', 'c'), row("b", 'D', 'd')},
       14,
       2,
       "a       Aa    b       BbCcDd"},
  };
  for (const Case& c : cases) {
    const imtab1::Layout layout = imtab1::layout_of(c.rows);
    EXPECT_EQ(layout.nLine, c.nLine);
    EXPECT_EQ(layout.ALine, c.ALine);
    StringSink sink;
    imtab1::write_records(c.rows, layout, sink);
    EXPECT_EQ(sink.bytes, c.bytes);
  }
}

TEST(RecordWriter, RegistryLineKeepsTheNameAsTyped) {
  const imtab1::Layout layout{12, 2};
  EXPECT_EQ(imtab1::registry_line("sub/My Dict%s.DIC", layout), "sub/My Dict%s.DIC 12 2\r\r\n");
  EXPECT_EQ(imtab1::registry_line("t\xE4\xB8\xAD.dic", {32008, 1}),
            "t\xE4\xB8\xAD.dic 32008 1\r\r\n");
}

}  // namespace
