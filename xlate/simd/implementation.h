// The loops the coders can run, one per instruction set, and the choice of
// the best this processor runs, made once. Every coder takes one (the best
// by default) and runs the widest blocks it has for it: the plain loops, the
// SSE2 blocks of 16 bytes, and for BIG5 to GB the AVX2 loop of 32 bytes
// (the other coders run their SSE2 blocks there). All give the same bytes.
#pragma once

#include <string_view>

#include "plain.h"

// The SSE2 blocks where the compiler has them (the baseline of x86-64).
#if defined(__SSE2__)
#include "sse2.h"
#define ZT_SIMD_SSE2 1
#endif

namespace xlate::simd {

enum class Loop { Avx2, Sse2, Plain };
// Best first; the portable one, which runs everywhere, last.
inline constexpr Loop kLoops[] = {Loop::Avx2, Loop::Sse2, Loop::Plain};

std::string_view name_of(Loop loop);
// Whether this build has the loop and this processor runs it.
bool runs_here(Loop loop);
// The first of kLoops that runs here, found once.
Loop best_loop();
// `loop` where it runs here, else the best loop after it that does.
Loop runnable(Loop loop);

// A block type, named by a value of this type.
template <class B>
struct BlocksOf {
  using Block = B;
};

// work(BlocksOf<Block>{}) with the blocks of `loop` (one that runs here):
// SSE2's for the AVX2 and SSE2 loops, the plain ones otherwise.
template <class Work>
decltype(auto) with_blocks(Loop loop, Work&& work) {
#ifdef ZT_SIMD_SSE2
  if (loop != Loop::Plain) return work(BlocksOf<Sse2Block>{});
#else
  static_cast<void>(loop);
#endif
  return work(BlocksOf<PlainBlock>{});
}

}  // namespace xlate::simd
