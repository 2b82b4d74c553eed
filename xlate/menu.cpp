/*
 * Holds the menu text and reads a typed answer in one forward pass: blanks, sign, digits, then the
 * refusals. The final cast works because the enum's values are the menu's own numbers.
 */
#include "menu.h"

namespace xlate {

const std::string_view kMenuText =
    "\r\n\r\nSelect file-convert type...\r\n\r\n"
    "    0: Convert HZ format file to GB file\r\n"
    "    1: Convert GB or ZTX file to HZ  file\r\n"
    "    2: Convert GB or ZTX file to BIG5 file\r\n"
    "    3: Convert BIG5 file to GB file\r\n"
    "    4: Cut huge file to files less than 65535 bytes\r\n"
    "\r\nEnter 0, 1, 2, 3 or 4:";

std::optional<Operation> menu_choice(std::string_view answer, bool cut) {
  std::size_t i = 0;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < answer.size() && blank(answer[i])) ++i;
  bool negative = false;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) {
    negative = answer[i] == '-';
    ++i;
  }
  // Past 4 the value no longer matters: it is out of range, however long.
  int value = 0;
  for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    // At most 4 * 10 + 9 = 49, so a long row of digits cannot overflow.
    if (value <= 4) value = value * 10 + (answer[i] - '0');
  }
  // "1" cut short may have been "12"; in "1x" the number has ended, so the cut does not matter.
  if (cut && i == answer.size()) return std::nullopt;
  if (negative && value != 0) return std::nullopt;
  if (value > 4) return std::nullopt;
  return static_cast<Operation>(value);
}

}  // namespace xlate
