// The loops of 32 bytes at a time, for processors with AVX2 (and POPCNT).
#pragma once

#include <cstdint>

namespace xlate::simd {

// Whether this processor runs them (found once).
bool avx2_runs_here();

// BIG5 text to GB, 32 bytes at a time, from `in` as long as 33 bytes are
// left, into `out`; `after_cr` is whether the byte before is a single-byte
// CR. Moves in, out and after_cr past what it took (it stops at a
// character's start), leaving the rest to the 16-byte loop. Lookups in
// `pairs`, G2BCODE::gb_pairs.
void avx2_big5_text(const unsigned char*& in, const unsigned char* end, unsigned char*& out,
                    bool& after_cr, const std::uint16_t* pairs);

}  // namespace xlate::simd
