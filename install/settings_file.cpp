/*
 * Builds the whole settings text in memory, then writes it through a replacing output file under a
 * folder lock. The result depends on creating and committing the file.
 */
#include "settings_file.h"

#include <array>

#include "files.h"
#include "folder_lock.h"
#include "video_check.h"

namespace install {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::string settings_text(int GraphDriver, int GraphMode) {
  // With an IBM 8514 found in mode 2, the line after [GRAPHMOD] is therefore 0.
  if (GraphDriver == kIbm8514) GraphMode = 0;
  const std::string driver = std::to_string(GraphDriver);
  const std::string mode = std::to_string(GraphMode);
  // The pairs hold views, so driver and mode must outlive this array. Fourteen pairs make 28
  // lines, and [END] is the 29th.
  const std::array<std::pair<std::string_view, std::string_view>, 14> settings = {{
      {"[PRINTER]", "0"},
      {"[GRAPHDVR]", driver},
      {"[GRAPHMOD]", mode},
      {"[ENTERKEY]", "1"},
      {"[TIME]", "1"},
      {"[PAPER]", "0"},
      {"[DOTSHIFT]", "1"},
      {"[BMPTYPE]", "0"},
      {"[TEXTCOLOR]", "2"},
      {"[DATETYPE]", "0"},
      {"[SCRSVR]", "1"},
      {"[FONT]", "0"},
      {"[FLENGTH]", "12.000000"},
      {"[MOVEPUN]", "1"},
  }};
  std::string text;
  for (const auto& [name, value] : settings) {
    text.append(name).append(kLineEnd);
    text.append(value).append(kLineEnd);
  }
  text.append("[END]").append(kLineEnd);
  return text;
}

int write_ini(const std::string& path, int GraphDriver, int GraphMode) {
  auto file = zt::OutputFile::create(path, zt::OutputFile::Mode::Replace);
  if (!file) return 1;
  // Another installer writing into this folder finishes first.
  const zt::FolderLock turn({&*file});
  file->write(settings_text(GraphDriver, GraphMode));
  // The lock is still held during the commit and is released on return.
  return file->commit() ? 0 : 1;
}

}  // namespace install
