// The break request's bytes, the same on every system; its hook is each
// system's (break_request_posix.cpp, break_request_win32.cpp).
#include "break_request.h"

#include <string>

namespace install {

std::string break_output(OutputMode mode) {
  if (mode == OutputMode::Plain) return std::string(kBreakMessage) + "\n";
  // The message line keeps the terminal's own colours, in its own character
  // set; then the bell.
  return std::string("\x1b(B\x1b[0m\x1b[24;1H") + kBreakMessage + "\a";
}

}  // namespace install
