#include "hz_decoder.h"

#include <cstring>

namespace xlate {

namespace {

// A pair of the GB state: (first * 256 + second + 0x8080) modulo 65536.
inline unsigned char* put_pair(unsigned char* out, unsigned first, unsigned second) {
  const unsigned code = ((first << 8) + second + 0x8080u) & 0xFFFFu;
  *out++ = static_cast<unsigned char>(code >> 8);
  *out++ = static_cast<unsigned char>(code & 0xFFu);
  return out;
}

}  // namespace

unsigned char* HzDecoder::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  // The state lives in locals here: the byte stores through `out` could
  // otherwise alias the members and force a reload after each one.
  State state = state_;
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  while (p < end) {
    switch (state) {
      case State::Ascii:
        // Copy up to the next "~".
        while (p < end && *p != '~') *out++ = *p++;
        if (p < end) {
          ++p;
          state = State::AsciiTilde;
        }
        break;
      case State::AsciiTilde: {
        const unsigned char d = *p++;
        if (d == '{') {
          state = State::Gb;
        } else {
          if (d == '~') *out++ = '~';
          state = State::Ascii;
        }
        break;
      }
      case State::Gb:
        // Whole pairs while no "~" comes.
        while (p + 1 < end && *p != '~') {
          out = put_pair(out, p[0], p[1]);
          p += 2;
        }
        if (p == end) break;
        if (*p == '~') {
          state = State::GbTilde;
        } else {
          first_ = *p;
          state = State::GbHalf;
        }
        ++p;
        break;
      case State::GbHalf:
        out = put_pair(out, first_, *p++);
        state = State::Gb;
        break;
      case State::GbTilde:
        state = *p++ == '{' ? State::Gb : State::Ascii;
        break;
    }
  }
  state_ = state;
  return out;
}

}  // namespace xlate
