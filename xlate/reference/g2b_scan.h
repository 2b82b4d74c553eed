// The two GB2BIG.TAB lookups done the slow, literal way: every lookup walks the
// table from byte 0, word by word, and takes the first match in file order.
// G2BCODE answers from an index built in one pass; these scans are the
// reference it is held to (tests, fuzzer); not part of the program.
#pragma once

#include <span>

#include "charcodes.h"
#include "g2b_code.h"

namespace xlate {

// GB code to BIG5 code. 0 when found, else 1 and code becomes kBig5Substitute.
int scan_g2b(std::span<const unsigned char> table, zt::Code& code);
// BIG5 code to GB code. 0 when found, else 1 and code becomes kGbSubstitute.
int scan_b2g(std::span<const unsigned char> table, zt::Code& code);

}  // namespace xlate
