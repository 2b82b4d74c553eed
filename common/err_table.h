// A numbered table of fatal messages; Show prints one on a line of its own,
// and the program's flow then ends the run (program_end.h).
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zt {

class ERR {
 public:
  static constexpr int kSlots = 10;
  static constexpr std::size_t kLongestMessage = 79;

  // Copies the messages into slots 0, 1, 2, ... in order.
  ERR(std::initializer_list<std::string_view> messages);

  // Ends the line in progress (or leaves an empty line), then prints the
  // message and a line end.
  void Show(int num) const;

  std::array<std::optional<std::string>, kSlots> ErrStr;
};

}  // namespace zt
