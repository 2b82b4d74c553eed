// The type I dictionary: one record of nLine bytes per group of rows with
// one index string: the 8 index bytes, the group's character codes, spaces.
// And the registry line of _user1.dat that names it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "table_reader.h"

namespace imtab1 {

struct Layout {
  int nLine = 0;  // record length: 8 + 2 x the largest group
  int ALine = 0;  // records: the number of groups
};

// The layout of the sorted rows (at least one).
Layout layout_of(std::span<const BUF> rows);

// One record per group, in the rows' order, to sink.write(span of bytes).
template <class Sink>
void write_records(std::span<const BUF> rows, const Layout& layout, Sink& sink) {
  std::vector<unsigned char> record;
  record.reserve(static_cast<std::size_t>(layout.nLine));
  auto finish = [&] {
    record.resize(static_cast<std::size_t>(layout.nLine), ' ');
    sink.write(std::span<const unsigned char>(record));
    record.clear();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BUF& row = rows[i];
    const bool new_group = i == 0 || std::string_view(row.String, kIndexLength) !=
                                         std::string_view(rows[i - 1].String, kIndexLength);
    if (new_group) {
      if (i > 0) finish();
      record.insert(record.end(), row.String, row.String + kIndexLength);
    }
    record.push_back(row.Chinese[0]);
    record.push_back(row.Chinese[1]);
  }
  if (!rows.empty()) finish();
}

// "NAME nLine ALine" and the line end CR CR LF, the name as typed.
std::string registry_line(std::string_view dictionary_name, const Layout& layout);

// Writes the records of the sorted rows (at least one) and their registry
// line, then puts both files in place, in turn with any other run writing
// them; false when either cannot be written.
bool write_outputs(std::span<const BUF> rows, std::string_view dictionary_name,
                   zt::OutputFile& dictionary, zt::OutputFile& registry);

}  // namespace imtab1
