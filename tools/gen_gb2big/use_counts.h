// How often each counterpart of a character is the right one in real text:
// the words of a word-frequency list, each converted as a phrase by OpenCC
// (its phrase dictionaries first, then its character dictionaries), counted
// character by character with the word's frequency.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace gen_gb2big {

// A character to each counterpart and the number of times it was the right one.
using Counts = std::map<char32_t, std::map<char32_t, std::uint64_t>>;

struct Use {
  Counts forward;  // a simplified character to its traditional forms
  Counts reverse;  // a traditional character to its simplified forms
};

// Lines "WORD<TAB>FREQUENCY<TAB>TRADITIONAL<TAB>BACK": a simplified word, its
// frequency, its traditional form and that form made simplified again (by
// the conversions the table answers for: GB to BIG5, BIG5 to GB). Only
// conversions of the same length are counted.
Use read_use_text(const std::string& text);
std::optional<Use> read_use(const std::string& path);

}  // namespace gen_gb2big
