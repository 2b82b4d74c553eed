// Streams a whole input through a coder (feed(bytes, out) -> end of output,
// and finish(out) where the coder has one) into an output.
#pragma once

#include <cstddef>
#include <memory>

#include "files.h"

namespace xlate {

// False when reading failed. A failed write stops the pump; commit() reports it.
template <class Coder>
bool pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder) {
  constexpr std::size_t kChunk = 1 << 16;
  const auto input = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
  const auto output = std::make_unique_for_overwrite<unsigned char[]>(Coder::max_output(kChunk));
  for (;;) {
    const std::size_t got = in.read({input.get(), kChunk});
    if (got == 0) break;
    const unsigned char* end = coder.feed({input.get(), got}, output.get());
    out.write({output.get(), static_cast<std::size_t>(end - output.get())});
    if (out.failed()) return true;
  }
  if constexpr (requires { coder.finish(output.get()); }) {
    const unsigned char* end = coder.finish(output.get());
    out.write({output.get(), static_cast<std::size_t>(end - output.get())});
  }
  return !in.failed();
}

}  // namespace xlate
