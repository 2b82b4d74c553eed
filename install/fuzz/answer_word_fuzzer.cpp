// Any input gives the Y/N reader either no word (only blanks and line ends
// before the end) or a word of 1 to 79 bytes without blanks or line ends that
// is the start of the first word of the input; it reads past that word's line
// end and no further.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "answer_word.h"

namespace {

bool separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  const auto word =
      install::read_answer_word([&] { return pos < size ? static_cast<int>(data[pos++]) : -1; });
  const std::size_t start = input.find_first_not_of(" \t\r\n");
  if (!word) {
    if (start != std::string_view::npos || pos != size) std::abort();
    return 0;
  }
  if (start == std::string_view::npos || word->empty() || word->size() > install::kAnswerMax)
    std::abort();
  for (const char c : *word) {
    if (separator(c)) std::abort();
  }
  if (input.substr(start, word->size()) != *word) std::abort();
  const std::size_t line_end = input.find('\n', start);
  if (pos != (line_end == std::string_view::npos ? size : line_end + 1)) std::abort();
  return 0;
}
