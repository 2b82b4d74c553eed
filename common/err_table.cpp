/*
 * Copies messages into fixed slots, dropping those past the tenth, and looks them up by number.
 */
#include "err_table.h"

#include "console.h"

namespace zt {

ERR::ERR(std::initializer_list<std::string_view> messages) {
  std::size_t slot = 0;
  for (std::string_view message : messages) {
    if (slot == ErrStr.size()) break;
    ErrStr[slot++] = std::string(message.substr(0, kLongestMessage));
  }
}

void ERR::Show(int num) const {
  say("\n");
  // A number out of range or an unfilled slot prints only the line end.
  if (num >= 0 && num < kSlots && ErrStr[static_cast<std::size_t>(num)]) {
    say_line(*ErrStr[static_cast<std::size_t>(num)]);
  }
}

}  // namespace zt
