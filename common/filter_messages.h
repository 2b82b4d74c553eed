// Messages of a program run as a filter (the command-line forms): one line on
// standard error, "PROGRAM: NAME: reason", as Unix tools write them.
#pragma once

#include <string>
#include <string_view>

namespace zt {

void complain(std::string_view program, std::string_view name, std::string_view reason);

// A system error's text, or the fallback when errno says nothing.
std::string reason_of(int error, std::string_view fallback);

// The name as messages show it: "-" is standard input.
std::string shown_name(const std::string& name);

}  // namespace zt
