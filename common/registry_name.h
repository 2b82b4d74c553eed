// The registries _user1.dat and _user2.dat: one line of a dictionary's name
// and two numbers, separated by blanks, as the word processor reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zt {

// Whether the registry line can carry the dictionary's name: a blank or a line
// end in it would be read as the end of the name.
inline bool registry_can_carry(std::string_view name) {
  return name.find_first_of(" \t\r\n\v\f") == std::string_view::npos;
}

// "NAME LENGTH COUNT" and the line end, the name as typed: the record length
// and the number of records of the dictionary it names.
inline std::string registry_line(std::string_view name, std::size_t record_length,
                                 std::size_t records, std::string_view line_end) {
  std::string line(name);
  line += ' ';
  line += std::to_string(record_length);
  line += ' ';
  line += std::to_string(records);
  line += line_end;
  return line;
}

}  // namespace zt
