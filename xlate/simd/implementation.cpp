/*
 * Settles which loop a coder really gets: what the build holds is fixed at compile time, what the
 * processor runs is asked at run time, and runnable joins the two. The asserts stop the build if a
 * block type lacks an operation that the coders' templates call.
 */
#include "implementation.h"

#include "avx2.h"
#include "blocks.h"

namespace xlate::simd {

static_assert(ByteBlock<PlainBlock>);
#ifdef ZT_SIMD_SSE2
static_assert(ByteBlock<Sse2Block>);
constexpr bool kSse2Built = true;
#else
constexpr bool kSse2Built = false;
#endif

std::string_view name_of(Loop loop) {
  switch (loop) {
    case Loop::Avx2:
      return "AVX2";
    case Loop::Sse2:
      return "SSE2";
    case Loop::Plain:
      return "plain";
  }
  return "?";
}

bool runs_here(Loop loop) {
  switch (loop) {
    case Loop::Avx2:
      return kSse2Built && avx2_runs_here();
    case Loop::Sse2:
      return kSse2Built;
    case Loop::Plain:
      return true;
  }
  return false;
}

Loop runnable(Loop loop) {
  bool from = false;
  for (const Loop l : kLoops) {
    from = from || l == loop;
    // The search starts at `loop` and only moves down kLoops, so asking for Sse2 never gives Avx2,
    // even where that runs.
    if (from && runs_here(l)) return l;
  }
  return Loop::Plain;
}

Loop best_loop() {
  static const Loop best = runnable(kLoops[0]);
  return best;
}

}  // namespace xlate::simd
