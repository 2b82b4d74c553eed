// The public character data the table is made from, read from its text files:
// OpenCC's character dictionaries (as opencc_dict writes them as text),
// Unihan's variant fields, and UnicodeData.txt's compatibility decompositions
// and names.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gen_gb2big {

// A character to its related characters, the preferred first.
using Dict = std::map<char32_t, std::vector<char32_t>>;
// Characters that a source relates, each pair both ways round.
using Pairs = std::set<std::pair<char32_t, char32_t>>;

// Calls `line` with each line of the text, without its line end (LF or CR LF).
void each_line(const std::string& text, const std::function<void(const std::string&)>& line);

// A whole file; nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

// "U+4E18" (a Unihan code point), nullopt for anything else.
std::optional<char32_t> parse_unihan_code(const std::string& text);

// UTF-8 text to code points; nullopt if it is not well formed.
std::optional<std::u32string> decode_utf8(const std::string& s);
std::string encode_utf8(char32_t c);

// An OpenCC dictionary as text: "KEY<TAB>VALUE VALUE ...". Only entries of one
// character to single characters are character mappings. Nullopt when the file
// cannot be read.
std::optional<Dict> read_opencc_dict(const std::string& path);
Dict read_opencc_text(const std::string& text);

// The characters an OpenCC dictionary turns into one another: each key and
// each of its values of the same length, character by character (a phrase
// dictionary's "钟表<TAB>鐘錶" relates 钟 and 鐘, 表 and 錶).
Pairs read_opencc_pairs_text(const std::string& text);
std::optional<Pairs> read_opencc_pairs(const std::string& path);

// For each value of a dictionary, the keys that list it, the keys that list it
// earlier first, then in code point order.
Dict invert(const Dict& dict);

// Unihan_Variants.txt: field name (kTraditionalVariant, ...) to its mappings,
// values in the file's order, without their source tags ("<kMatthews").
using Variants = std::map<std::string, Dict>;
std::optional<Variants> read_unihan_variants(const std::string& path);
Variants read_unihan_text(const std::string& text);

// From UnicodeData.txt: the characters whose decomposition is one character
// under the tags <small>, <vertical>, <wide> and <narrow> (their base), and
// every character's name.
struct UnicodeData {
  std::map<char32_t, std::pair<std::string, char32_t>> compat;  // character: tag, base
  std::map<char32_t, std::string> names;
};
std::optional<UnicodeData> read_unicode_data(const std::string& path);
UnicodeData read_unicode_text(const std::string& text);

// The values of a dictionary for a character, or none.
const std::vector<char32_t>* find(const Dict& dict, char32_t c);

}  // namespace gen_gb2big
