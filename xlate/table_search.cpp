/*
 * Lists the candidate paths first, then keeps those that pass a file check made at each call, so
 * candidate order is result order.
 */
#include "table_search.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "native_path.h"
#include "program_folder.h"

#ifndef ZT_GB2BIG_DIR
#error "ZT_GB2BIG_DIR names the installed data folder"
#endif
#ifndef ZT_GB2BIG_RELATIVE_DIR
#error "ZT_GB2BIG_RELATIVE_DIR names the installed data folder relative to the installed XLATE"
#endif

namespace xlate {
namespace {

namespace fs = std::filesystem;

bool is_table_file(const fs::path& path) {
  // Passing an error code keeps this from throwing: a missing file or unreadable folder gives
  // false, and the search goes on.
  std::error_code error;
  return fs::is_regular_file(path, error);  // follows links
}

}  // namespace

std::vector<std::string> gb2big_locations() {
  std::vector<fs::path> places{kTableName, fs::path(ZT_GB2BIG_DIR) / kTableName};
  // With no program folder known, just the first two places are tried.
  if (const std::optional<std::string> folder = zt::program_folder()) {
    places.push_back(zt::native_path(*folder) / ZT_GB2BIG_RELATIVE_DIR / kTableName);
    places.push_back(zt::native_path(*folder) / kTableName);
  }
  // Stays empty if no place passes; a file reached by two places is listed twice.
  std::vector<std::string> found;
  for (const fs::path& place : places) {
    if (is_table_file(place)) found.push_back(zt::name_of(place));
  }
  return found;
}

}  // namespace xlate
