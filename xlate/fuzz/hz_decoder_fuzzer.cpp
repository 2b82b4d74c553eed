// The HZ decoder equals a plain byte-by-byte reading of the two-state machine,
// wherever the input's buffers end, and never writes more than it reads.
#include <cstddef>
#include <cstdint>

#include "fuzz_helpers.h"
#include "hz_decoder.h"

namespace {

using xlate::fuzz::Bytes;

Bytes reference(std::span<const unsigned char> hz) {
  Bytes out;
  bool gb = false;
  std::size_t i = 0;
  while (i < hz.size()) {
    const unsigned char c = hz[i++];
    if (c == '~') {
      if (i == hz.size()) break;
      const unsigned char d = hz[i++];
      if (d == '{') {
        gb = true;
      } else {
        if (d == '~' && !gb) out.push_back('~');
        gb = false;
      }
    } else if (!gb) {
      out.push_back(c);
    } else {
      if (i == hz.size()) break;
      const unsigned d = hz[i++];
      const unsigned code = ((unsigned{c} << 8) + d + 0x8080u) & 0xFFFFu;
      out.push_back(static_cast<unsigned char>(code >> 8));
      out.push_back(static_cast<unsigned char>(code & 0xFF));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % (size + 1);
  const std::span<const unsigned char> hz(data + 1, size - 1);
  const Bytes expected = reference(hz);
  const Bytes got = xlate::fuzz::run(xlate::HzDecoder{}, hz, split);
  xlate::fuzz::check(got == expected);
  xlate::fuzz::check(got.size() <= hz.size());
  return 0;
}
