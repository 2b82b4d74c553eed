// The word that answers the installer's Y/N question, read from a line of
// input: blanks, tabs and empty lines before it are skipped; it ends at a
// blank, a tab or the line end, and the rest of its line is consumed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace install {

// The longest answer kept; the rest of a longer word is read and dropped.
inline constexpr std::size_t kAnswerMax = 79;

// next_byte gives the next input byte, or -1 at the end of input. nullopt
// when the input ends before a word.
std::optional<std::string> read_answer_word(const std::function<int()>& next_byte);

// "n" or "N": the user does not want to go on.
bool answer_is_no(std::string_view word);

}  // namespace install
