// Linux names the running program's file in /proc.
#include "program_folder.h"

#include <filesystem>
#include <system_error>

namespace zt {

std::optional<std::string> program_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) return std::nullopt;
  return self.parent_path().string();
}

}  // namespace zt
