/*
 * Feeds read_answer_word from a string, one byte at a time, and checks both the word it returns
 * and how much input it consumed. read_from supplies that pair, and the unread rest shows whether
 * the whole answer line was taken. The words then go to answer_is_no, which decides whether an
 * answer refuses.
 */
#include "answer_word.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Reading {
  std::optional<std::string> word;
  std::string rest;  // what was left unread
};

Reading read_from(const std::string& input) {
  std::size_t pos = 0;
  Reading r;
  // The source gives each byte as 0 to 255 and -1 at the end; without the unsigned cast a byte
  // 0xFF could come out as -1 too.
  r.word = install::read_answer_word(
      [&] { return pos < input.size() ? static_cast<unsigned char>(input[pos++]) : -1; });
  r.rest = input.substr(pos);
  return r;
}

TEST(AnswerWord, ReadsOneWordAndTheRestOfItsLine) {
  struct Case {
    std::string input;
    std::optional<std::string> word;
    std::string rest;
  };
  const Case cases[] = {
      {"n\n", "n", ""},
      {"y\nnext\n", "y", "next\n"},
      {"  \t N  more words\nnext", "N", "next"},
      {"\n\n\r\n  \nno\n", "no", ""},  // empty lines do not answer
      {"yes\r\nnext", "yes", "next"},  // a CR before the line end
      {"x", "x", ""},                  // the input ends after the word
      {"", std::nullopt, ""},          // end of input before a word
      {" \n\t\n", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto r = read_from(c.input);
    EXPECT_EQ(r.word, c.word) << c.input;
    EXPECT_EQ(r.rest, c.rest) << c.input;
  }
}

TEST(AnswerWord, ALongWordIsCutAndItsLineStillConsumed) {
  const std::string word(300, 'n');
  const auto r = read_from(word + " z\nnext");
  ASSERT_TRUE(r.word);
  EXPECT_EQ(*r.word, std::string(install::kAnswerMax, 'n'));
  EXPECT_EQ(r.rest, "next");
  EXPECT_FALSE(install::answer_is_no(*r.word));
}

TEST(AnswerWord, OnlyNOrCapitalNIsNo) {
  for (const char* no : {"n", "N"}) EXPECT_TRUE(install::answer_is_no(no)) << no;
  // The whole word has to match, so "no" and "nn" are not refusals.
  for (const char* other : {"no", "x", "Y", "y", "", "nn", "n\r"})
    EXPECT_FALSE(install::answer_is_no(other)) << other;
}

}  // namespace
