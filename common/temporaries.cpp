/*
 * Makes and recognises temporaries' names from their text alone, without touching the disk.
 */
#include "temporaries.h"

#include <algorithm>

namespace zt {
namespace {

constexpr std::size_t kAround = 8;  // the dot before and ".XXXXXX" after

}  // namespace

std::string temporary_prefix(const std::string& target_name) {
  // A 300-byte name is cut to 247 bytes: 1 + 247 + 1 + 6 gives 255.
  return "." + target_name.substr(0, kNameMax - kAround) + ".";
}

bool is_temporary_of(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueChars || !name.starts_with(prefix)) return false;
  // The size test above leaves exactly six characters to check.
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
}

}  // namespace zt
