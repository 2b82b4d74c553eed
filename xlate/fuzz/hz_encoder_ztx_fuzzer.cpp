// The HZ encoder on a ZTX document body: it equals the byte-by-byte reference
// loop wherever the input's buffers end, no output line is longer than 79
// bytes, and the decoder gives back the body's text in GB (line feeds aside).
#include <cstddef>
#include <cstdint>

#include "charcodes.h"
#include "fuzz_helpers.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "reference_loops.h"

namespace {

using xlate::fuzz::Bytes;
using xlate::fuzz::check;

// The body's text in GB, read byte by byte: escapes resolved, codes through
// ZTXTOGB, an incomplete character at the end dropped.
Bytes body_text(std::span<const unsigned char> body) {
  Bytes out;
  std::size_t i = 0;
  const auto code = [&](unsigned char lead) {
    if (i == body.size()) return false;
    zt::Code c = zt::code_of(lead, body[i++]);
    zt::ZTXTOGB(c);
    out.push_back(zt::high_byte(c));
    out.push_back(zt::low_byte(c));
    return true;
  };
  while (i < body.size()) {
    const unsigned char b = body[i++];
    if (b >= zt::kLeadByte) {
      if (!code(b)) break;
    } else if (b != '\\') {
      out.push_back(b);
    } else {
      if (i == body.size()) break;
      const unsigned char next = body[i++];
      if (next >= zt::kLeadByte) {
        if (!code(next)) break;
      } else if (next == '\\') {
        out.push_back('\\');
      } else {
        out.push_back('\\');
        out.push_back(next);
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % (size + 1);
  const std::span<const unsigned char> body(data + 1, size - 1);

  const Bytes hz = xlate::reference::to_hz(body, true);
  xlate::fuzz::check_pieces([](xlate::simd::Loop loop) { return xlate::CVTCODE(true, loop); }, body,
                            split, {data, size}, hz);
  check(xlate::fuzz::longest_line(hz) <= 79);
  const Bytes back = xlate::fuzz::run(xlate::HzDecoder{}, hz, split);
  check(xlate::fuzz::without_lf(back) == xlate::fuzz::without_lf(body_text(body)));
  return 0;
}
