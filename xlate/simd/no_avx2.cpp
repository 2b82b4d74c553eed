// A processor without AVX2 (a build for another family than x86-64): no loop
// of 32 bytes, the 16-byte loops take everything.
#include "avx2.h"

namespace xlate::simd {

bool avx2_runs_here() {
  return false;
}

void avx2_big5_text(const unsigned char*& /*in*/, const unsigned char* /*end*/,
                    unsigned char*& /*out*/, bool& /*after_cr*/, const std::uint16_t* /*pairs*/) {}

}  // namespace xlate::simd
