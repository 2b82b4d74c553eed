// The HZ encoder on GB text: it equals the byte-by-byte reference loop wherever
// the input's buffers end, no output line is longer than 79 bytes, and on
// well-formed GB text the decoder gives the text back, less the encoder's own
// LF line breaks.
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

// Well-formed GB 2312 text made from any bytes: ASCII below 0x7F as it is,
// and every other byte the lead of a character on the GB grid.
Bytes well_formed(std::span<const unsigned char> in) {
  Bytes gb;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned char b = in[i];
    if (b < zt::kLeadByte) {
      gb.push_back(b);
    } else {
      const unsigned char t = i + 1 < in.size() ? in[++i] : 0;
      gb.push_back(static_cast<unsigned char>(0xA1 + b % 87));  // rows 0xA1..0xF7
      gb.push_back(static_cast<unsigned char>(0xA1 + t % 94));  // columns 0xA1..0xFE
    }
  }
  return gb;
}

// `with` is `text` with some LF bytes added.
bool is_text_plus_lf(const Bytes& with, const Bytes& text) {
  std::size_t j = 0;
  for (const unsigned char c : with) {
    if (j < text.size() && c == text[j]) {
      ++j;
    } else if (c != zt::kLF) {
      return false;
    }
  }
  return j == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % (size + 1);
  const std::span<const unsigned char> raw(data + 1, size - 1);

  const Bytes hz = xlate::reference::to_hz(raw, false);
  xlate::fuzz::check_pieces([](xlate::simd::Loop loop) { return xlate::CVTCODE(false, loop); }, raw,
                            split, {data, size}, hz);
  check(xlate::fuzz::longest_line(hz) <= 79);

  const Bytes gb = well_formed(raw);
  const Bytes gb_hz = xlate::fuzz::run(xlate::CVTCODE(false), gb, split);
  check(xlate::fuzz::longest_line(gb_hz) <= 79);
  for (const unsigned char c : gb_hz) check(c < 0x80);
  const Bytes back = xlate::fuzz::run(xlate::HzDecoder{}, gb_hz, split);
  check(is_text_plus_lf(back, gb));
  return 0;
}
