// The registries _user1.dat and _user2.dat: one line of a dictionary's name
// and two numbers, separated by blanks, as the word processor reads it.
#pragma once

#include <string_view>

namespace zt {

// Whether the registry line can carry the dictionary's name: a blank or a line
// end in it would be read as the end of the name.
inline bool registry_can_carry(std::string_view name) {
  return name.find_first_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace zt
