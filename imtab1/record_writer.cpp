/*
 * Turns sorted rows into fixed-length records and the registry line that describes them. The
 * layout is computed first because both outputs depend on it, and both files are finished before
 * either is put in place.
 */
#include "record_writer.h"

#include <algorithm>

#include "folder_lock.h"
#include "registry_name.h"
#include "replace.h"

namespace imtab1 {

Layout layout_of(std::span<const BUF> rows) {
  Layout layout;
  int largest = 0;
  int run = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Only neighbours are compared, so equal index strings must already stand together. The
    // indexes a, ni, ni give runs of 1, 1 and 2, hence ALine 2 and nLine 8 + 2 x 2 = 12.
    const bool same = i > 0 && std::string_view(rows[i].String, kIndexLength) ==
                                   std::string_view(rows[i - 1].String, kIndexLength);
    run = same ? run + 1 : 1;
    if (!same) ++layout.ALine;
    largest = std::max(largest, run);
  }
  layout.nLine = static_cast<int>(kIndexLength) + 2 * largest;
  return layout;
}

std::string registry_line(std::string_view dictionary_name, const Layout& layout) {
  return zt::registry_line(dictionary_name, static_cast<std::size_t>(layout.nLine),
                           static_cast<std::size_t>(layout.ALine), "\r\r\n");
}

bool write_outputs(std::span<const BUF> rows, std::string_view dictionary_name,
                   zt::OutputFile& dictionary, zt::OutputFile& registry) {
  const Layout layout = layout_of(rows);
  // Another run writing this registry or dictionary finishes first.
  const zt::FolderLock turn({&dictionary, &registry});
  write_records(rows, layout, dictionary);
  registry.write(registry_line(dictionary_name, layout));
  zt::OutputFile* const pair[] = {&dictionary, &registry};
  return dictionary.finish() && registry.finish() && zt::put_in_place(pair);
}

}  // namespace imtab1
