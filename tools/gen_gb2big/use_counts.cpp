/*
 * Tallies character pairs from tab-separated lines, pairing words position by position in both
 * directions; a malformed line is skipped and reading goes on.
 */
#include "use_counts.h"

#include <charconv>
#include <sstream>
#include <string_view>
#include <vector>

#include "char_data.h"

namespace gen_gb2big {
namespace {

void count(Counts& counts, const std::u32string& from, const std::u32string& to,
           std::uint64_t times) {
  if (from.size() != to.size()) return;
  // A missing entry starts at zero, so repeats add up: a pair occurring twice in a word of
  // frequency 5 gains 10.
  for (std::size_t i = 0; i < from.size(); ++i) counts[from[i]][to[i]] += times;
}

}  // namespace

Use read_use_text(const std::string& text) {
  Use use;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    if (fields.size() != 4) continue;
    std::uint64_t times = 0;
    const std::string_view number = fields[1];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), times);
    // Parsing stops at the first non-digit, so "12x" leaves end short and drops the line, as does
    // a number too large for 64 bits.
    if (error != std::errc() || end != number.data() + number.size()) continue;
    const auto word = decode_utf8(fields[0]);
    const auto traditional = decode_utf8(fields[2]);
    const auto back = decode_utf8(fields[3]);
    if (!word || !traditional || !back) continue;
    count(use.forward, *word, *traditional, times);
    // Lengths are compared per direction, so a line can count in one and not the other.
    count(use.reverse, *traditional, *back, times);
  }
  return use;
}

std::optional<Use> read_use(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  return read_use_text(*text);
}

}  // namespace gen_gb2big
