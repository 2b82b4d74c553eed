/*
 * Lists, for one character at a time, the characters that could stand for it in the other chart,
 * and picks from such a list one that the chart can encode. complete() has to run after the files
 * are loaded and before any list is built, because the builders read the inverses, related pairs
 * and box pieces that it derives. The builders leave Sources unchanged and may list a character
 * twice, or one that the chart lacks. The choosers pass over what the chart lacks, and list order
 * settles first_in outright and ties in most_used_in.
 */
#include "candidates.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace gen_gb2big {
namespace {

// Null adds nothing, so the results of find and field can be passed in unchecked.
void add(Candidates& list, const std::vector<char32_t>* values, const std::string& source) {
  if (values)
    for (const char32_t c : *values) list.push_back({c, source});
}

// The same punctuation mark under the code point of each chart: GB's first,
// BIG5's second. Part of OpenCC's stage: the table has always held them.
constexpr std::pair<char32_t, char32_t> kSameMark[] = {
    {U'\u30FB', U'\u00B7'},  // middle dot
    {U'\u2015', U'\u2014'},  // dash
};

// Marks of one use that the charts give different code points (GB's first,
// BIG5's second). Each answers only where a character has no other answer,
// in either direction.
constexpr std::pair<char32_t, char32_t> kNearMarks[] = {
    {U'\u2016', U'\u2225'},  // ‖ ∥ double vertical line; BIG5 has "parallel to"
    {U'\u2264', U'\u2266'},  // ≤ ≦ less than or equal, with one bar or two
    {U'\u2265', U'\u2267'},  // ≥ ≧ greater than or equal
    {U'\u2248', U'\u2252'},  // ≈ ≒ approximately equal, as each chart writes it
    {U'\u2236', U'\uFF1A'},  // ∶ ： GB's ratio sign is the colon in BIG5 text
    {U'\u30FB', U'\u2027'},  // ・ ‧ BIG5's hyphenation point is Taiwan's name dot
};

// Null both when the field was not loaded and when c has no entry in it. The pointer refers into
// src.unihan.
const std::vector<char32_t>* field(const Sources& src, const char* name, char32_t c) {
  const auto it = src.unihan.find(name);
  return it == src.unihan.end() ? nullptr : find(it->second, c);
}

// variant_fields swaps entries 1 and 2 by position, so a change to this order has to be matched
// there.
constexpr const char* kOtherVariants[] = {"kZVariant", "kSemanticVariant",
                                          "kSpecializedSemanticVariant"};

// BIG5 characters whose semantic variant in Unihan is a classical sense (妳
// as 奶, from old dictionaries) while the specialized one is today's (你): for
// these the specialized variants come first.
constexpr char32_t kModernSense[] = {U'\u59B3'};  // 妳

// The order in which unihan_simplified tries the fields for t; it returns a copy because the order
// can differ by character.
std::vector<const char*> variant_fields(char32_t t) {
  std::vector<const char*> fields(std::begin(kOtherVariants), std::end(kOtherVariants));
  // For U+59B3 the order becomes kZVariant, kSpecializedSemanticVariant, kSemanticVariant.
  if (std::find(std::begin(kModernSense), std::end(kModernSense), t) != std::end(kModernSense))
    std::swap(fields[1], fields[2]);
  return fields;
}

// The variants `name` of c that mean the same as c.
void add_same(Candidates& list, const Sources& src, const char* name, char32_t c,
              const std::string& source) {
  if (const auto* variants = field(src, name, c))
    for (const char32_t v : *variants)
      if (means_the_same(src, name, c, v)) list.push_back({v, source});
}

// A character without a compat entry counts as "base", whether or not other forms decompose to it.
std::string tag_of(const Sources& src, char32_t c) {
  const auto it = src.unicode.compat.find(c);
  return it == src.unicode.compat.end() ? "base" : it->second.first;
}

// Where a presentation form prefers to go: the full-width form first (both
// charts hold those), the character itself, then the other forms.
int tag_rank(const std::string& tag) {
  // Of the four tags the UnicodeData reader keeps, "vertical" is the one that falls through to 4.
  return tag == "wide" ? 0 : tag == "base" ? 1 : tag == "narrow" ? 2 : tag == "small" ? 3 : 4;
}

std::optional<BoxPiece> piece_of(const Sources& src, char32_t c) {
  const auto name = src.unicode.names.find(c);
  if (name == src.unicode.names.end()) return std::nullopt;
  return parse_box_piece(name->second);
}

// Adds nothing when no character has that shape. A piece that reweighing leaves as it was finds
// itself in the map, and the test against self keeps it out of its own list.
void add_piece(Candidates& list, const Sources& src, const BoxPiece& piece, char32_t self,
               const std::string& source) {
  const auto it = src.box.find(piece);
  if (it != src.box.end() && it->second != self) list.push_back({it->second, source});
}

}  // namespace

// Adds to src.related instead of replacing it: main has by then put in the phrase pairs and the
// variants marked the same.
void complete(Sources& src) {
  src.st_inverse = invert(src.st);
  src.ts_inverse = invert(src.ts);
  src.box = solid_pieces(src.unicode.names);
  // Stores each pair both ways round, so that means_the_same needs a single lookup whichever
  // character it starts from.
  const auto relate = [&src](const Dict& dict) {
    for (const auto& [key, values] : dict) {
      for (const char32_t value : values) {
        src.related.insert({key, value});
        src.related.insert({value, key});
      }
    }
  };
  for (const Dict* dict : {&src.st, &src.ts, &src.tw, &src.tw_rev}) relate(*dict);
  // The two semantic fields are left out on purpose. They are what means_the_same judges by these
  // pairs, and with them in the set every semantic variant would vouch for itself.
  for (const char* name : {"kZVariant", "kTraditionalVariant", "kSimplifiedVariant"})
    if (const auto it = src.unihan.find(name); it != src.unihan.end()) relate(it->second);
}

// A related pair passes whatever the field is; the tests by field decide for the rest.
bool means_the_same(const Sources& src, const std::string& field, char32_t c, char32_t variant) {
  if (src.related.count({c, variant})) return true;
  if (field == "kSemanticVariant") return read_and_defined_alike(src.readings, c, variant);
  // The test looks at c and not at the variant, so for a listed character all its specialized
  // variants pass.
  if (field == "kSpecializedSemanticVariant")
    return std::find(std::begin(kModernSense), std::end(kModernSense), c) != std::end(kModernSense);
  return true;
}

Candidates opencc_traditional(const Sources& src, char32_t u) {
  Candidates forms;
  // A character that the dictionary lacks stands as its own traditional form, so its Taiwan
  // variant is still looked up.
  const std::vector<char32_t>* base = find(src.st, u);
  const std::vector<char32_t> identity{u};
  for (const char32_t x : base ? *base : identity) {
    // front() relies on read_opencc_text storing no key with an empty list.
    if (const auto* taiwan = find(src.tw, x)) forms.push_back({taiwan->front(), "opencc:TW"});
    forms.push_back({x, base ? "opencc:ST" : "same"});
  }
  add(forms, find(src.ts_inverse, u), "opencc:TS-inverse");
  // This may repeat an entry from the loop above. most_used_in keeps the first one, and with it
  // the more telling source label.
  forms.push_back({u, "same"});
  for (const auto& [gb, big5] : kSameMark)
    if (gb == u) forms.push_back({big5, "same-mark"});
  return forms;
}

Candidates opencc_simplified(const Sources& src, char32_t t) {
  Candidates forms;
  const auto* untaiwan = find(src.tw_rev, t);
  // y is t with its Taiwan variant undone, or t itself. The forms of y come first, then y, and
  // then the forms of t as it was written.
  const char32_t y = untaiwan ? untaiwan->front() : t;
  add(forms, find(src.ts, y), "opencc:TS");
  if (y != t) {
    forms.push_back({y, "opencc:TWRev"});
    add(forms, find(src.ts, t), "opencc:TS");
  }
  forms.push_back({t, "same"});
  add(forms, find(src.st_inverse, t), "opencc:ST-inverse");
  for (const auto& [gb, big5] : kSameMark)
    if (big5 == t) forms.push_back({gb, "same-mark"});
  return forms;
}

Candidates unihan_traditional(const Sources& src, char32_t u) {
  Candidates forms;
  // Follows the field one step further as well: if u leads to v and v to w, both v and w are
  // listed, v before w.
  const auto* traditional_variants = field(src, "kTraditionalVariant", u);
  add(forms, traditional_variants, "unihan:kTraditionalVariant");
  if (traditional_variants)
    for (const char32_t v : *traditional_variants)
      add(forms, field(src, "kTraditionalVariant", v), "unihan:kTraditionalVariant*2");
  for (const char* name : kOtherVariants) {
    const std::string label = std::string("unihan:") + name;
    if (const auto* variants = field(src, name, u)) {
      for (const char32_t v : *variants) {
        // A variant of another meaning is dropped together with its own traditional forms, which
        // would carry the wrong meaning on.
        if (!means_the_same(src, name, u, v)) continue;
        forms.push_back({v, label});
        add(forms, find(src.st, v), label + "+opencc:ST");
        add(forms, field(src, "kTraditionalVariant", v), label + "+kTraditionalVariant");
      }
    }
  }
  // The last resort starts from OpenCC's traditional forms, so meaning is compared between x and
  // its variant, not between u and the variant.
  if (const auto* traditional = find(src.st, u))
    for (const char32_t x : *traditional)
      for (const char* name : kOtherVariants)
        add_same(forms, src, name, x, std::string("opencc:ST+unihan:") + name);
  return forms;
}

Candidates unihan_simplified(const Sources& src, char32_t t) {
  Candidates forms;
  const auto* simplified_variants = field(src, "kSimplifiedVariant", t);
  add(forms, simplified_variants, "unihan:kSimplifiedVariant");
  if (simplified_variants) {
    // Each simplified variant is taken one step further, through OpenCC first and then through
    // Unihan.
    for (const char32_t v : *simplified_variants) {
      add(forms, find(src.ts, v), "unihan:kSimplifiedVariant+opencc:TS");
      add(forms, field(src, "kSimplifiedVariant", v), "unihan:kSimplifiedVariant*2");
    }
  }
  // The field order depends on t here. The loop at the end keeps the plain order, since it looks
  // up the simplified forms of t instead.
  for (const char* name : variant_fields(t)) {
    const std::string label = std::string("unihan:") + name;
    if (const auto* variants = field(src, name, t)) {
      for (const char32_t v : *variants) {
        if (!means_the_same(src, name, t, v)) continue;
        forms.push_back({v, label});
        add(forms, find(src.ts, v), label + "+opencc:TS");
        add(forms, field(src, "kSimplifiedVariant", v), label + "+kSimplifiedVariant");
      }
    }
  }
  if (const auto* simplified = find(src.ts, t))
    for (const char32_t x : *simplified)
      for (const char* name : kOtherVariants)
        add_same(forms, src, name, x, std::string("opencc:TS+unihan:") + name);
  return forms;
}

// Goes to the base character first and collects every form that shares it. For U+FE50 (small
// comma, base U+002C) the sorted members are U+FF0C wide, U+002C base, U+FE50 small and U+FE10
// vertical; without U+FE50 itself, the first entry is U+FF0C from "unicode:small>wide".
Candidates presentation_forms(const Sources& src, char32_t c) {
  const auto own = src.unicode.compat.find(c);
  const char32_t base = own == src.unicode.compat.end() ? c : own->second.second;
  std::vector<std::pair<int, char32_t>> members{{tag_rank("base"), base}};
  for (const auto& [form, entry] : src.unicode.compat)
    if (entry.second == base) members.push_back({tag_rank(entry.first), form});
  // Pairs sort by rank and then by code point, which fixes the order of two forms with the same
  // tag.
  std::sort(members.begin(), members.end());
  Candidates forms;
  const std::string from = tag_of(src, c);
  for (const auto& [rank, form] : members)
    if (form != c) forms.push_back({form, "unicode:" + from + ">" + tag_of(src, form)});
  return forms;
}

Candidates near_marks_gb_to_big5(const Sources& src, char32_t u) {
  Candidates forms;
  for (const auto& [gb, big5] : kNearMarks)
    if (gb == u) forms.push_back({big5, "near-mark"});
  // A heavy line is drawn double where BIG5 has that piece, else light.
  if (const auto piece = piece_of(src, u)) {
    // src.box holds solid pieces, so a dashed or rounded one has just its light solid form to
    // offer.
    if (piece->solid)
      add_piece(forms, src, reweigh(*piece, Weight::kHeavy, Weight::kDouble), u, "box:double");
    add_piece(forms, src, light(*piece), u, "box:light");
  }
  return forms;
}

Candidates near_marks_big5_to_gb(const Sources& src, char32_t t) {
  Candidates forms;
  for (const auto& [gb, big5] : kNearMarks)
    if (big5 == t) forms.push_back({gb, "near-mark"});
  // A double line is drawn heavy, a rounded corner square.
  if (const auto piece = piece_of(src, t)) {
    // The reverse of the GB direction: heavy is tried before light, so a double line keeps its
    // emphasis where GB has the piece.
    if (piece->solid)
      add_piece(forms, src, reweigh(*piece, Weight::kDouble, Weight::kHeavy), t, "box:heavy");
    add_piece(forms, src, light(*piece), t, "box:light");
  }
  return forms;
}

std::optional<std::pair<zt::Code, std::string>> first_in(const Chart& chart,
                                                         const Candidates& candidates) {
  for (const Candidate& candidate : candidates) {
    const auto it = chart.from_unicode.find(candidate.c);
    if (it != chart.from_unicode.end()) return std::make_pair(it->second, candidate.source);
  }
  return std::nullopt;
}

// Given A, B and A again, with B counted 5 and A not counted, the options are A0 and B5. B is
// chosen and the evidence reads "use:B5,A0".
std::optional<Chosen> most_used_in(const Chart& chart, const Candidates& candidates,
                                   const std::map<char32_t, std::uint64_t>* use) {
  struct Option {
    char32_t c;
    zt::Code code;
    // Points into candidates, which outlives the options; the string is copied once, for the
    // chosen one.
    const std::string* source;
    std::uint64_t count;
  };
  std::vector<Option> options;
  for (const Candidate& candidate : candidates) {
    const auto it = chart.from_unicode.find(candidate.c);
    if (it == chart.from_unicode.end()) continue;
    // A character named by several sources stays one option under its first source, so repeats do
    // not look like a choice in the evidence.
    if (std::any_of(options.begin(), options.end(),
                    [&candidate](const Option& o) { return o.c == candidate.c; }))
      continue;
    std::uint64_t count = 0;
    if (use)
      if (const auto n = use->find(candidate.c); n != use->end()) count = n->second;
    options.push_back({candidate.c, it->second, &candidate.source, count});
  }
  if (options.empty()) return std::nullopt;
  // The sort has to be stable: equal counts, and all the zeros when use is null, must stay in the
  // order of the sources.
  std::stable_sort(options.begin(), options.end(),
                   [](const Option& a, const Option& b) { return a.count > b.count; });
  Chosen chosen{options.front().code, *options.front().source, ""};
  if (options.size() > 1) {
    chosen.evidence = "use:";
    for (const Option& o : options)
      chosen.evidence +=
          (&o == &options.front() ? "" : ",") + encode_utf8(o.c) + std::to_string(o.count);
  }
  return chosen;
}

}  // namespace gen_gb2big
