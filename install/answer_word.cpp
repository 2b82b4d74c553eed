#include "answer_word.h"

namespace install {
namespace {

bool is_separator(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<std::string> read_answer_word(const std::function<int()>& next_byte) {
  int c = next_byte();
  while (c >= 0 && is_separator(c)) c = next_byte();
  if (c < 0) return std::nullopt;
  std::string word;
  while (c >= 0 && !is_separator(c)) {
    if (word.size() < kAnswerMax) word.push_back(static_cast<char>(c));
    c = next_byte();
  }
  // The answer takes its whole line, so that the next key is the next line.
  while (c >= 0 && c != '\n') c = next_byte();
  return word;
}

bool answer_is_no(std::string_view word) {
  return word == "n" || word == "N";
}

}  // namespace install
