// What runs a program and keeps a scratch folder on every system; starting
// the program and making the folder are in run_program_posix.cpp and
// run_program_win32.cpp.
#include "testing/run_program.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zt::testing {

std::string program(std::string_view name) {
  return std::string(ZT_BIN_DIR) + "/" + std::string(name) + ZT_EXECUTABLE_SUFFIX;
}

Scratch::~Scratch() {
  std::error_code ec;
  // Make folders writable again so that a test's read-only corners go too.
  for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Links are left out because permissions follows them and would change a folder outside this
    // one. The iterator enters a folder only at the next increment, so the added rights come in
    // time.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(dir_, ec);
}

void Scratch::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

// An unopenable file gives nullopt and an empty one an empty string, so a test can tell them
// apart.
std::optional<std::string> Scratch::read(std::string_view name) const {
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Scratch::exists(std::string_view name) const {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ec));
}

std::vector<std::string> Scratch::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(zt::name_of(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

void Scratch::open_to_all() const {
  // The folder starts with mode 0700, which would keep out a program run as another user.
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
}

}  // namespace zt::testing
