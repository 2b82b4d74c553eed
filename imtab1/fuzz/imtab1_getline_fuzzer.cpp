// Any bytes given to the table reader: every row it delivers is a well-formed
// index string and the code of the first character after it, and it never
// takes bytes from the next line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "charcodes.h"
#include "span_source.h"
#include "table_reader.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  imtab1::SpanSource in({data, size});
  for (;;) {
    const std::size_t start = in.position();
    imtab1::BUF row{};
    const imtab1::LineResult result = imtab1::GetLine(in, row);
    const std::size_t end = in.position();
    // Where this line ends: just after its LF, or at the end of the data.
    std::size_t line_end = start;
    while (line_end < size && data[line_end] != '\n') ++line_end;
    if (line_end < size) ++line_end;
    check(end >= start && end <= line_end);
    if (result != imtab1::LineResult::Row) {
      check(result != imtab1::LineResult::End || start == size);
      return 0;
    }
    check(end == line_end);

    // The index: the line's bytes up to its first space, lower-cased.
    check(row.String[8] == '\0');
    std::size_t i = 0;
    for (; start + i < end && data[start + i] != ' '; ++i) {
      const int c = data[start + i];
      check(i < 8 && c >= 0x21 && c <= 0x7E);
      check(row.String[i] == (c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    check(i >= 1);
    for (std::size_t k = i; k < 8; ++k) check(row.String[k] == ' ');

    // The character: the first byte of 127 or more after it, and the next.
    std::size_t lead = start + i + 1;
    while (lead < line_end && data[lead] < zt::kLeadByte) ++lead;
    check(lead + 1 < line_end && data[lead + 1] != '\n');
    // A CR after the lead byte is its trail byte only when no LF follows.
    check(data[lead + 1] != '\r' || (lead + 2 < size && data[lead + 2] != '\n'));
    zt::Code code = zt::code_of(data[lead], data[lead + 1]);
    zt::BIG2ZTV(code);
    check(row.Chinese[0] == zt::high_byte(code) && row.Chinese[1] == zt::low_byte(code));
  }
}
