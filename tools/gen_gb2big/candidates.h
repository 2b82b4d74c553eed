// The counterparts a character may have in the other chart, in the order they
// are tried, each with the source that names it. One function per source; the
// generator asks them in turn, and a later source only answers for characters
// that no earlier one could map.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "box_drawing.h"
#include "char_data.h"
#include "charts.h"
#include "meanings.h"
#include "use_counts.h"

namespace gen_gb2big {

struct Candidate {
  char32_t c;
  std::string source;
};
using Candidates = std::vector<Candidate>;

struct Sources {
  Dict st, ts, tw, tw_rev;  // OpenCC: STCharacters, TSCharacters, TWVariants, TWVariantsRev
  Dict st_inverse, ts_inverse;
  Variants unihan;
  UnicodeData unicode;
  BoxPieces box;
  // Characters some source other than a semantic variant relates: OpenCC's
  // dictionaries (its phrases too), Unihan's z-, traditional and simplified
  // variants, and the semantic variants a Unihan source marks the same.
  Pairs related;
  Readings readings;  // Unihan's readings and definitions
  Use use;            // how often each counterpart is the right one
};
// Fills the derived fields (the inverses, the box pieces, the pairs that the
// dictionaries and Unihan's other fields relate).
void complete(Sources& sources);

// Whether Unihan's variant `field` of `c` may answer for it: a z-variant is
// the same character; a semantic variant where another source relates the two
// or they share a reading and a word of their definitions; a specialized one
// (the same only in some contexts) where another source relates the two, or
// for the characters whose today's sense is that variant (妳 as 你).
bool means_the_same(const Sources& src, const std::string& field, char32_t c, char32_t variant);

// OpenCC's traditional forms of a GB character, the most common first and its
// Taiwan variant before it; then the character itself and the marks that the
// two charts number differently.
Candidates opencc_traditional(const Sources& src, char32_t u);
// OpenCC's simplified forms of a BIG5 character (Taiwan variants undone first);
// then the character itself, the characters it is a traditional form of, and
// the marks that the charts number differently.
Candidates opencc_simplified(const Sources& src, char32_t t);

// Unihan: a GB character's traditional variants (then theirs), then its other
// variants (Z, semantic, specialized semantic) and their traditional forms.
Candidates unihan_traditional(const Sources& src, char32_t u);
// Unihan: a BIG5 character's simplified variants (then their simplified
// forms), then its other variants and their simplified forms.
Candidates unihan_simplified(const Sources& src, char32_t t);

// The other presentation forms of the same character: small, vertical,
// full-width and half-width forms and the character they decompose to.
Candidates presentation_forms(const Sources& src, char32_t c);

// Marks of the same use that the two charts hold under different code points,
// and box-drawing pieces drawn with the other chart's lines.
Candidates near_marks_gb_to_big5(const Sources& src, char32_t u);
Candidates near_marks_big5_to_gb(const Sources& src, char32_t t);

// The first candidate the chart has: its code and the candidate's source.
std::optional<std::pair<zt::Code, std::string>> first_in(const Chart& chart,
                                                         const Candidates& candidates);

// Of the different characters among the candidates that the chart has, the
// one most often right by `use` (the first of them on a tie, and where there
// is no count), with the evidence where there was a choice: "use:鐘11713,鍾8901",
// each of them with its count, the most used first.
struct Chosen {
  zt::Code code;
  std::string source;
  std::string evidence;
};
std::optional<Chosen> most_used_in(const Chart& chart, const Candidates& candidates,
                                   const std::map<char32_t, std::uint64_t>* use);

}  // namespace gen_gb2big
