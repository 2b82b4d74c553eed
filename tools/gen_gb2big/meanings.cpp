/*
 * Turns Unihan text into evidence that two characters mean the same. Both readers take their lines
 * through one entry splitter: one gathers toneless syllables and stemmed definition words per
 * character, the other gathers pairs that a dictionary's type letters mark as the same. The
 * path-taking functions only load the text and pass it on, giving nullopt when there is none.
 * Comparing two characters needs finished Readings and is a plain set lookup, so nothing is shared
 * between calls but constant tables.
 */
#include "meanings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "char_data.h"

namespace gen_gb2big {
namespace {

// The three tab-separated fields of each entry: a code point, a field name
// and its value.
template <typename Entry>
void each_entry(const std::string& text, Entry entry) {
  each_line(text, [&entry](const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    // getline yields nothing after a final tab, so an entry with an empty value has two fields and
    // is skipped; a tab inside a value makes four and is skipped too.
    if (fields.size() != 3) return;
    if (const auto c = parse_unihan_code(fields[0])) entry(*c, fields[1], fields[2]);
  });
}

// Splits at any byte found in separators and drops empty words, so callers may index word[0].
// Separators must be ASCII, since a longer UTF-8 character would match byte by byte.
std::vector<std::string> words_of(const std::string& text, const std::string& separators) {
  std::vector<std::string> words;
  std::string word;
  // The added separator flushes the last word, which would otherwise be lost at the end of the
  // text.
  for (const char ch : text + separators.substr(0, 1)) {
    if (separators.find(ch) != std::string::npos) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(ch);
    }
  }
  return words;
}

// A pinyin syllable without its tone marks: "nǚ" as "nü", "xiāo" as "xiao".
std::string toneless(const std::string& syllable) {
  static const std::array<std::pair<std::string_view, char32_t>, 6> kVowels = {{
      {"āáǎà", U'a'},
      {"ēéěè", U'e'},
      {"īíǐì", U'i'},
      {"ōóǒò", U'o'},
      {"ūúǔù", U'u'},
      {"ǖǘǚǜ", U'\u00FC'},
  }};
  // Letters are compared as code points, because marked vowels share UTF-8 bytes. A syllable that
  // does not decode is kept as it is.
  const auto decoded = decode_utf8(syllable);
  if (!decoded) return syllable;
  std::string plain;
  for (const char32_t c : *decoded) {
    char32_t base = c;
    for (const auto& [marked, vowel] : kVowels) {
      const auto letters = decode_utf8(std::string(marked));
      if (letters && letters->find(c) != std::u32string::npos) base = vowel;
    }
    if (c == U'\u0144' || c == U'\u0148' || c == U'\u01F9') base = U'n';  // ń ň ǹ
    if (c == U'\u1E3F') base = U'm';                                      // ḿ
    plain += encode_utf8(base);
  }
  return plain;
}

// Words that say how a definition is put, not what the character means.
constexpr std::string_view kPlainWords[] = {
    "a",          "an",          "the",  "of",    "to",      "and",     "or",        "in",
    "on",         "for",         "with", "as",    "by",      "from",    "at",        "be",
    "is",         "are",         "used", "same",  "variant", "non",     "classical", "form",
    "simplified", "traditional", "cant", "also",  "name",    "surname", "radical",   "kangxi",
    "number",     "one",         "who",  "which", "that",    "this",    "u",         "see",
};

// Cuts at most one ending and leaves three letters or more: "petals" gives "petal". "es" is tried
// before "s", so "boxes" gives "box", not "boxe". The result need not be a word ("bless" gives
// "bles"), as it is only compared with other stems.
std::string stem(std::string word) {
  for (const std::string_view ending : {"ing", "ion", "ed", "es", "s"}) {
    if (word.size() >= ending.size() + 3 && word.ends_with(ending)) {
      word.resize(word.size() - ending.size());
      break;
    }
  }
  return word;
}

// The words of a definition that say what the character means: its senses in
// Mandarin (a Cantonese one, "(Cant.) to babble", is left out: the readings
// compared are Mandarin ones), plain words left out, and a radical's number as
// one word ("Kangxi radical 170", "radical number 94": "radical170").
std::vector<std::string> definition_words(const std::string& definition) {
  std::string text;
  // Only a semicolon ends a sense, so in "(Cant.) to babble, gibberish" both words go. The mark is
  // matched with its capital and brackets, so this must come before the lowering below.
  for (const std::string& sense : words_of(definition, ";"))
    if (sense.find("(Cant.)") == std::string::npos) text += sense + " ";
  std::string lower;
  for (const char ch : text)
    lower.push_back(std::isalnum(static_cast<unsigned char>(ch))
                        ? static_cast<char>(std::tolower(static_cast<unsigned char>(ch)))
                        : ' ');
  const std::vector<std::string> all = words_of(lower, " ");
  std::vector<std::string> words;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& word = all[i];
    // The index stays put, so the number is met again and dropped by the digit test below. A
    // "radical" with no number after it adds nothing.
    if (word == "radical") {
      std::size_t k = i + 1;
      if (k < all.size() && all[k] == "number") ++k;
      if (k < all.size() && std::isdigit(static_cast<unsigned char>(all[k][0])))
        words.push_back("radical" + all[k]);
      continue;
    }
    // With "u" among the plain words, this makes a reference such as "same as U+5275" leave no
    // word at all.
    if (std::isdigit(static_cast<unsigned char>(word[0]))) continue;
    // The list is checked before stemming, so it must hold whole forms: "used" is dropped, but
    // "uses" stays as "use".
    if (std::find(std::begin(kPlainWords), std::end(kPlainWords), word) == std::end(kPlainWords))
      words.push_back(stem(word));
  }
  return words;
}

}  // namespace

// Syllables from all four reading fields merge into one set. A character gets an entry only when
// something is inserted, so a definition made up of plain words leaves none.
Readings read_readings_text(const std::string& text) {
  Readings readings;
  each_entry(text, [&readings](char32_t c, const std::string& field, const std::string& value) {
    if (field == "kMandarin") {
      for (const std::string& syllable : words_of(value, " "))
        readings.syllables[c].insert(toneless(syllable));
    } else if (field == "kHanyuPinyin" || field == "kXHC1983" || field == "kTGHZ2013") {
      // "10137.050:nǐ 21039.090:nǎi,nǐ": locations, then the readings.
      for (const std::string& entry : words_of(value, " ")) {
        const auto colon = entry.find(':');
        if (colon == std::string::npos) continue;
        for (const std::string& syllable : words_of(entry.substr(colon + 1), ","))
          readings.syllables[c].insert(toneless(syllable));
      }
    } else if (field == "kDefinition") {
      for (std::string& word : definition_words(value)) readings.words[c].insert(std::move(word));
    }
  });
  return readings;
}

std::optional<Readings> read_readings(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_readings_text(*text);
}

// One shared syllable and one shared word are enough. A character without an entry in either map
// counts as not alike, so missing data never relates two characters.
bool read_and_defined_alike(const Readings& readings, char32_t a, char32_t b) {
  const auto shared = [](const std::map<char32_t, std::set<std::string>>& of, char32_t x,
                         char32_t y) {
    const auto ix = of.find(x), iy = of.find(y);
    if (ix == of.end() || iy == of.end()) return false;
    return std::any_of(ix->second.begin(), ix->second.end(),
                       [&iy](const std::string& s) { return iy->second.count(s) > 0; });
  };
  return shared(readings.syllables, a, b) && shared(readings.words, a, b);
}

Pairs read_marked_same_text(const std::string& text) {
  Pairs pairs;
  each_entry(text, [&pairs](char32_t c, const std::string& field, const std::string& value) {
    if (field != "kSemanticVariant" && field != "kSpecializedSemanticVariant") return;
    // "U+5275<kHanYu:TZ,kMatthews": the variant, then its sources and their types.
    for (const std::string& entry : words_of(value, " ")) {
      const auto open = entry.find('<');
      const auto v = parse_unihan_code(entry.substr(0, open));
      // A variant without "<" names no source, so nothing can mark it the same.
      if (open == std::string::npos || !v) continue;
      bool same = false;
      for (const std::string& source : words_of(entry.substr(open + 1), ",")) {
        // Types are looked for only after the colon, because source names hold the same capitals:
        // the F of "kFenn" is not a type.
        const auto colon = source.find(':');
        if (colon != std::string::npos &&
            source.find_first_of("TZFJ", colon + 1) != std::string::npos)
          same = true;
      }
      if (!same) continue;
      pairs.insert({c, *v});
      pairs.insert({*v, c});
    }
  });
  return pairs;
}

std::optional<Pairs> read_marked_same(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_marked_same_text(*text);
}

}  // namespace gen_gb2big
