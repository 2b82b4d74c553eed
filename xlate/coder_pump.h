// Streams a whole input through a coder (feed(bytes, out) -> end of output,
// and finish(out) where the coder has one) into an output.
#pragma once

#include <cstddef>
#include <memory>

#include "files.h"

namespace xlate {

// False when reading failed. A failed write stops the pump; commit() reports it.
// The coder reads the input file's own blocks and writes into one buffer that
// goes straight to the output file: no copy on either side.
template <class Coder>
bool pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder) {
  std::unique_ptr<unsigned char[]> output;
  std::size_t room = 0;
  const auto make_room = [&](std::size_t input_size) {
    const std::size_t need = Coder::max_output(input_size);
    if (need > room) {
      output = std::make_unique_for_overwrite<unsigned char[]>(need);
      room = need;
    }
  };
  for (auto block = in.next_block(); !block.empty(); block = in.next_block()) {
    make_room(block.size());
    const unsigned char* end = coder.feed(block, output.get());
    out.write_through({output.get(), static_cast<std::size_t>(end - output.get())});
    if (out.failed()) return true;
  }
  if constexpr (requires { coder.finish(output.get()); }) {
    make_room(0);
    const unsigned char* end = coder.finish(output.get());
    out.write_through({output.get(), static_cast<std::size_t>(end - output.get())});
  }
  return !in.failed();
}

}  // namespace xlate
