// The menu of operations and the reading of its answer.
#pragma once

#include <optional>
#include <string_view>

namespace xlate {

enum class Operation { HzToGb = 0, ToHz = 1, ToBig5 = 2, Big5ToGb = 3, Cut = 4 };

// The menu's six lines and its prompt, as printed.
extern const std::string_view kMenuText;

// The answer read as a decimal integer (leading blanks, a sign, digits up to
// the first other character; no digits gives 0). nullopt when the number is
// not 0 to 4, however large it is. A cut answer (the start of a longer line)
// whose number runs to its end gives nullopt too: the number is not known.
std::optional<Operation> menu_choice(std::string_view answer, bool cut = false);

}  // namespace xlate
