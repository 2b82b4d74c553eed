// Whether two characters that Unihan names semantic variants mean the same.
// Unihan's semantic variants are characters of "similar or identical meaning"
// (雝 marsh and 簌 falling petals are among them), its specialized semantic
// variants the same only in some contexts; the table takes one as an answer
// only where the two mean the same. Its own readings and definitions tell
// that: a reading in common and a word of their definitions in common.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "char_data.h"

namespace gen_gb2big {

// From Unihan_Readings.txt: each character's Mandarin readings without their
// tones (kMandarin, kHanyuPinyin, kXHC1983, kTGHZ2013), and the words of its
// English definition (kDefinition) in a plain stem ("protection" as
// "protect"), without the words every definition may use.
struct Readings {
  std::map<char32_t, std::set<std::string>> syllables;
  std::map<char32_t, std::set<std::string>> words;
};
Readings read_readings_text(const std::string& text);
std::optional<Readings> read_readings(const std::string& path);

// A reading and a word of the definition in common.
bool read_and_defined_alike(const Readings& readings, char32_t a, char32_t b);

// The semantic variants of Unihan_Variants.txt that one of their sources marks
// as the same character, preferred, traditional or simplified form
// ("U+5231<kHanYu:TZ": the types T, Z, F, J; B says "used improperly"), both
// ways round.
Pairs read_marked_same_text(const std::string& text);
std::optional<Pairs> read_marked_same(const std::string& path);

}  // namespace gen_gb2big
