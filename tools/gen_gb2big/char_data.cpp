/*
 * Parses the text of the data files into maps and sets keyed by code point. Each reader comes as a
 * pair: the one that takes text does the parsing, and the one that takes a path adds read_file and
 * returns nullopt if that fails. Lines that do not have the expected form are skipped without a
 * message, so a file of the wrong kind gives an empty or short result, not an error. The functions
 * share no state and can be called in any order.
 */
#include "char_data.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gen_gb2big {
namespace {

// Empty fields are kept, because the readers address fields by position: "a;;b" gives "a", "" and
// "b", and an empty line gives one empty field.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(sep, start);
    // With no separator left, end is npos and the length is far too large; substr cuts it to the
    // rest of the line.
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The whole text must be hex digits. Six at most keep the value within 24 bits, so the shifts
// cannot overflow.
std::optional<char32_t> parse_hex(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  char32_t c = 0;
  for (const char ch : text) {
    const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                      : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                      : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                               : -1;
    if (digit < 0) return std::nullopt;
    c = (c << 4) | static_cast<char32_t>(digit);
  }
  return c;
}

}  // namespace

// Blank lines are passed on as empty strings. The string is reused for the next line, so a
// callback must copy what it wants to keep.
void each_line(const std::string& text, const std::function<void(const std::string&)>& line) {
  std::istringstream lines(text);
  std::string one;
  while (std::getline(lines, one)) {
    if (!one.empty() && one.back() == '\r') one.pop_back();
    line(one);
  }
}

std::optional<std::string> read_file(const std::string& path) {
  // Binary mode leaves the bytes as they are; each_line takes off the CR. An empty file gives an
  // empty string, not nullopt.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return text;
}

std::optional<char32_t> parse_unihan_code(const std::string& text) {
  // At least one digit must follow "U+". A source tag after the number makes parse_hex fail, so
  // callers cut it off first.
  if (text.size() < 3 || text.compare(0, 2, "U+") != 0) return std::nullopt;
  return parse_hex(text.substr(2));
}

std::optional<std::u32string> decode_utf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow; a continuation byte in this
    // place gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow. E4 BA 94 runs 4, 0x13A, 0x4E94.
    char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t >> 6) != 2) return std::nullopt;
      c = (c << 6) | (t & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The reverse of decode_utf8: U+4E94 takes the three-byte branch and gives E4 BA 94.
std::string encode_utf8(char32_t c) {
  std::string out;
  const auto byte = [&out](char32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
  return out;
}

Dict read_opencc_text(const std::string& text) {
  Dict dict;
  each_line(text, [&dict](const std::string& line) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return;
    const auto key = decode_utf8(line.substr(0, tab));
    // Phrases are passed over here; read_opencc_pairs_text is what makes use of them.
    if (!key || key->size() != 1) return;
    std::vector<char32_t> values;
    std::istringstream words(line.substr(tab + 1));
    std::string word;
    while (words >> word) {
      const auto value = decode_utf8(word);
      if (value && value->size() == 1) values.push_back((*value)[0]);
    }
    // The first line for a key wins. A key without a single-character value gets no entry, so
    // lists in this Dict are not empty, and candidates.cpp calls front() on them unchecked.
    if (!values.empty() && !dict.count((*key)[0])) dict[(*key)[0]] = values;
  });
  return dict;
}

std::optional<Dict> read_opencc_dict(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_opencc_text(*text);
}

Pairs read_opencc_pairs_text(const std::string& text) {
  Pairs pairs;
  each_line(text, [&pairs](const std::string& line) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return;
    const auto key = decode_utf8(line.substr(0, tab));
    if (!key) return;
    std::istringstream words(line.substr(tab + 1));
    std::string word;
    while (words >> word) {
      const auto value = decode_utf8(word);
      // Characters are matched by position, which means nothing when the lengths differ.
      if (!value || value->size() != key->size()) continue;
      for (std::size_t i = 0; i < key->size(); ++i) {
        // Characters that the conversion leaves alone say nothing about a relation.
        if ((*key)[i] == (*value)[i]) continue;
        pairs.insert({(*key)[i], (*value)[i]});
        pairs.insert({(*value)[i], (*key)[i]});
      }
    }
  });
  return pairs;
}

std::optional<Pairs> read_opencc_pairs(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_opencc_pairs_text(*text);
}

Dict invert(const Dict& dict) {
  // Holds each key with the place at which it lists the value. With A to {X, Y} and B to {Y}, Y
  // collects (1, A) and (0, B), and sorting puts B before A.
  std::map<char32_t, std::vector<std::pair<std::size_t, char32_t>>> ranked;
  for (const auto& [key, values] : dict)
    for (std::size_t i = 0; i < values.size(); ++i) ranked[values[i]].push_back({i, key});
  Dict inverse;
  for (auto& [value, keys] : ranked) {
    std::sort(keys.begin(), keys.end());
    for (const auto& entry : keys) inverse[value].push_back(entry.second);
  }
  return inverse;
}

// "U+3405<TAB>kSemanticVariant<TAB>U+4E94<kMatthews U+4E95"
Variants read_unihan_text(const std::string& text) {
  Variants variants;
  each_line(text, [&variants](const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    const std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != 3) return;
    const auto key = parse_unihan_code(fields[0]);
    if (!key) return;
    // The entry is made before any value is parsed, so a list may be empty; loop over it instead
    // of taking its front. Several lines for one key and field add to the same list.
    std::vector<char32_t>& values = variants[fields[1]][*key];
    for (const std::string& word : split(fields[2], ' ')) {
      // Without a '<', find gives npos and the whole word is used.
      const auto value = parse_unihan_code(word.substr(0, word.find('<')));
      if (value && std::find(values.begin(), values.end(), *value) == values.end())
        values.push_back(*value);
    }
  });
  return variants;
}

std::optional<Variants> read_unihan_variants(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_unihan_text(*text);
}

// "FE50;SMALL COMMA;Po;0;CS;<small> 002C;;;;N;;;;;"
UnicodeData read_unicode_text(const std::string& text) {
  UnicodeData data;
  each_line(text, [&data](const std::string& line) {
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() < 6) return;
    const auto c = parse_hex(fields[0]);
    if (!c) return;
    // Entries in angle brackets, such as "<control>", are labels and not names.
    if (!fields[1].empty() && fields[1][0] != '<') data.names[*c] = fields[1];
    const std::vector<std::string> decomposition = split(fields[5], ' ');
    // Needs a tag and one code point. An untagged pair of code points also has two parts, and the
    // tag test below turns it away.
    if (decomposition.size() != 2) return;
    const std::string& tag = decomposition[0];
    if (tag != "<small>" && tag != "<vertical>" && tag != "<wide>" && tag != "<narrow>") return;
    if (const auto base = parse_hex(decomposition[1]))
      data.compat[*c] = {tag.substr(1, tag.size() - 2), *base};
  });
  return data;
}

std::optional<UnicodeData> read_unicode_data(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_unicode_text(*text);
}

// The pointer refers into dict, so it must not be used after the dictionary is gone or the entry
// is erased.
const std::vector<char32_t>* find(const Dict& dict, char32_t c) {
  const auto it = dict.find(c);
  return it == dict.end() ? nullptr : &it->second;
}

}  // namespace gen_gb2big
