// The two GB2BIG.TAB lookups done the slow, literal way: every lookup walks the
// table from byte 0, word by word, and takes the first match in file order.
// G2BCODE answers from an index built in one pass; these scans are the
// reference it is held to (tests, fuzzer).
#pragma once

#include <span>

#include "charcodes.h"

namespace xlate {

// The substitutes for a character the table does not hold: the white square.
inline constexpr zt::Code kBig5Substitute = 0xA1BC;
inline constexpr zt::Code kGbSubstitute = 0xA1F5;

// GB code to BIG5 code. 0 when found, else 1 and code becomes kBig5Substitute.
int scan_g2b(std::span<const unsigned char> table, zt::Code& code);
// BIG5 code to GB code. 0 when found, else 1 and code becomes kGbSubstitute.
int scan_b2g(std::span<const unsigned char> table, zt::Code& code);

}  // namespace xlate
