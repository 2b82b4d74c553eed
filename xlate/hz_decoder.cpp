#include "hz_decoder.h"

#include <cstring>

#include "byte_blocks.h"
#include "charcodes.h"

namespace xlate {

unsigned char* HzDecoder::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // The state lives in a local here: the byte stores through `out` could
  // otherwise alias the members and force a reload after each one.
  State state = state_;
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  const auto tilde = [](const blocks::Block& b) { return b.equal('~'); };
  // A state left open by the last piece takes the first byte.
  if (p < end && state != State::Ascii && state != State::Gb) {
    const unsigned char c = *p++;
    if (state == State::AsciiTilde) {
      if (c == '~') *out++ = '~';
      state = c == '{' ? State::Gb : State::Ascii;
    } else if (state == State::GbTilde) {
      state = c == '{' ? State::Gb : State::Ascii;
    } else {
      const unsigned char pair[2] = {first_, c};
      blocks::pair_plus_8080(pair, out);
      out += 2;
      state = State::Gb;
    }
  }
  while (p < end) {
    if (state == State::Ascii) {
      // Copied up to the next "~".
      const std::size_t n = blocks::copy_until(p, end, out, tilde);
      p += n;
      out += n;
      if (p == end) break;
    } else {
      // Whole pairs while no "~" comes first in a pair.
      const std::size_t pairs = blocks::transform_pairs_until<false>(p, end, out, tilde);
      p += 2 * pairs;
      out += 2 * pairs;
      if (p == end) break;
      if (*p != '~') {  // a first byte whose second is in the next piece
        first_ = *p++;
        state = State::GbHalf;
        break;
      }
    }
    // A "~" and the byte after it.
    if (p + 1 == end) {
      state = state == State::Ascii ? State::AsciiTilde : State::GbTilde;
      ++p;
      break;
    }
    const unsigned char d = p[1];
    p += 2;
    if (d == '{') {
      state = State::Gb;
    } else {
      if (d == '~' && state == State::Ascii) *out++ = '~';
      state = State::Ascii;
    }
  }
  state_ = state;
  return out;
}

std::size_t HzDecoder::fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
  if (from >= bytes.size()) return bytes.size();
  const void* lf = std::memchr(bytes.data() + from, zt::kLF, bytes.size() - from);
  if (lf == nullptr) return bytes.size();
  return static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes.data()) + 1;
}

}  // namespace xlate
