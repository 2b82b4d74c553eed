// A Windows name is UTF-16.
#include "native_path.h"

#include "utf16_win32.h"

namespace zt {

std::filesystem::path native_path(const std::string& name) {
  return std::filesystem::path(system_text(name));
}

std::string name_of(const std::filesystem::path& path) {
  return to_utf8(path.native());
}

}  // namespace zt
