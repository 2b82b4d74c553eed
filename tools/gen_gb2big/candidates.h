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
};
// Fills the derived fields (the inverses, the box pieces).
void complete(Sources& sources);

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

}  // namespace gen_gb2big
