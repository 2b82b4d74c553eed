// Any bytes as a character table, built the way IMTAB1 builds it: the sort
// equals the quadratic exchange procedure, every record is nLine bytes, the
// file is ALine x nLine bytes, and the records stand in index order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checking_pass.h"
#include "exchange_sort.h"
#include "literal_sort.h"
#include "record_writer.h"
#include "span_source.h"
#include "table_reader.h"

namespace {

// Aborting is what makes the fuzzer record the input as a failure; a plain return counts as a
// pass.
void check(bool ok) {
  if (!ok) std::abort();
}

// Collects in memory what write_records puts out, so the records can be checked byte by byte.
struct StringSink {
  std::string bytes;
  void write(std::span<const unsigned char> data) { bytes.append(data.begin(), data.end()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  imtab1::SpanSource in({data, size});
  std::vector<imtab1::BUF> rows;
  for (;;) {
    // Zeroed because whole rows are compared with memcmp later, and each byte needs a definite
    // value.
    imtab1::BUF row{};
    const imtab1::LineResult result = imtab1::GetLine(in, row);
    if (result == imtab1::LineResult::End) break;
    // A table the reader refuses, or one with too many rows, is no finding: the input is just
    // passed over.
    if (result != imtab1::LineResult::Row || rows.size() == imtab1::kMaxLine) return 0;
    rows.push_back(row);
  }
  if (rows.empty()) return 0;

  // Taken first, since exchange_sort reorders rows in place.
  const std::vector<imtab1::BUF> literal = imtab1::literal_sorted(rows);
  imtab1::exchange_sort(rows);
  for (std::size_t i = 0; i < rows.size(); ++i)
    check(std::memcmp(&rows[i], &literal[i], sizeof(imtab1::BUF)) == 0);

  const std::size_t before = rows.size();
  imtab1::drop_repeated_rows(rows);
  check(!rows.empty() && rows.size() <= before);
  for (std::size_t i = 1; i < rows.size(); ++i)
    check(std::memcmp(&rows[i - 1], &rows[i], sizeof(imtab1::BUF)) != 0);

  const imtab1::Layout layout = imtab1::layout_of(rows);
  StringSink sink;
  imtab1::write_records(rows, layout, sink);
  const auto n_line = static_cast<std::size_t>(layout.nLine);
  // The shortest record is 8 index bytes and one 2-byte code; the longest holds all kMaxLine rows
  // under one index string.
  check(layout.ALine >= 1 && layout.nLine >= 10 && layout.nLine <= 8 + 2 * imtab1::kMaxLine);
  check(sink.bytes.size() == static_cast<std::size_t>(layout.ALine) * n_line);

  std::size_t largest = 0;
  // Runs on across the records and is not reset, so the rows must be used up in order.
  std::size_t row = 0;
  for (std::size_t r = 0; r < static_cast<std::size_t>(layout.ALine); ++r) {
    const std::string record = sink.bytes.substr(r * n_line, n_line);
    const std::string index = record.substr(0, imtab1::kIndexLength);
    // Strictly smaller, so two records can not share an index string.
    if (r > 0) check(sink.bytes.substr((r - 1) * n_line, imtab1::kIndexLength) < index);
    // The record holds its group's codes in row order, then spaces.
    std::size_t k = 0;
    for (; row < rows.size() && std::string(rows[row].String, imtab1::kIndexLength) == index;
         ++row, ++k) {
      check(static_cast<unsigned char>(record[8 + 2 * k]) == rows[row].Chinese[0]);
      check(static_cast<unsigned char>(record[9 + 2 * k]) == rows[row].Chinese[1]);
    }
    check(k >= 1);
    largest = std::max(largest, k);
    // In the fullest record the search starts at its end and finds nothing, which passes.
    check(record.find_first_not_of(' ', 8 + 2 * k) == std::string::npos);
  }
  // No row is left over, and the widest group sets the length: 3 codes make 8 + 2 * 3 = 14 bytes.
  check(row == rows.size() && n_line == 8 + 2 * largest);

  const std::string line = imtab1::registry_line("D", layout);
  check(line ==
        "D " + std::to_string(layout.nLine) + " " + std::to_string(layout.ALine) + "\r\r\n");
  return 0;
}
