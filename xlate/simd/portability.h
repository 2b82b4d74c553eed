// The compiler's own spellings, in one place (GCC and Clang share them).
#pragma once

// Inlined wherever it is called, whatever the compiler's own measure says.
#define ZT_ALWAYS_INLINE [[gnu::always_inline]] inline
// Compiled for more instructions than the build's baseline: called only where
// the processor has them (see implementation.h).
#define ZT_TARGET(features) __attribute__((target(features)))
// Whether the processor running the program has an instruction set ("avx2").
#define ZT_CPU_HAS(feature) __builtin_cpu_supports(feature)
