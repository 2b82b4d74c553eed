// The HZ decoder equals the byte-by-byte reference loop, wherever the input's
// buffers end, and never writes more than it reads.
#include <cstddef>
#include <cstdint>

#include "fuzz_helpers.h"
#include "hz_decoder.h"
#include "reference_loops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % (size + 1);
  const std::span<const unsigned char> hz(data + 1, size - 1);
  const xlate::fuzz::Bytes expected = xlate::reference::hz_to_gb(hz);
  xlate::fuzz::check_pieces([](xlate::simd::Loop loop) { return xlate::HzDecoder(loop); }, hz,
                            split, {data, size}, expected);
  xlate::fuzz::check(expected.size() <= hz.size());
  return 0;
}
