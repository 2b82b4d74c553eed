// A POSIX name is its bytes.
#include "native_path.h"

namespace zt {

std::filesystem::path native_path(const std::string& name) {
  return std::filesystem::path(name);
}

std::string name_of(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace zt
