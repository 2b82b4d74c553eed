// What the console code (console.cpp, and the help of command_line.cpp) asks
// of each system's own file (console_posix.cpp, console_win32.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace zt {

// The line end of text for a person on standard output: "\n", or "\r\n" on
// a console of a system whose console expects it.
std::string_view console_line_end();

// Moves standard input, a file, back by `count` bytes read past a line
// that was handed out; false when it cannot.
bool give_back_to_stdin(std::size_t count);

}  // namespace zt
