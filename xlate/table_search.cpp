#include "table_search.h"

#include <filesystem>
#include <system_error>

#ifndef ZT_GB2BIG_DIR
#error "ZT_GB2BIG_DIR names the installed data folder"
#endif

namespace xlate {

std::vector<std::string> gb2big_locations() {
  std::vector<std::string> paths{kTableName, std::string(ZT_GB2BIG_DIR) + "/" + kTableName};
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && self.has_parent_path()) paths.push_back((self.parent_path() / kTableName).string());
  return paths;
}

}  // namespace xlate
