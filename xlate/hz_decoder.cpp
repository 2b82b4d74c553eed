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
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  while (p < end) {
    switch (state_) {
      case State::Ascii: {
        // Copy up to the next "~" in one go.
        const auto* tilde = static_cast<const unsigned char*>(
            std::memchr(p, '~', static_cast<std::size_t>(end - p)));
        const unsigned char* stop = tilde ? tilde : end;
        const auto run = static_cast<std::size_t>(stop - p);
        std::memcpy(out, p, run);
        out += run;
        p = stop;
        if (tilde) {
          ++p;
          state_ = State::AsciiTilde;
        }
        break;
      }
      case State::AsciiTilde: {
        const unsigned char d = *p++;
        if (d == '{') {
          state_ = State::Gb;
        } else {
          if (d == '~') *out++ = '~';
          state_ = State::Ascii;
        }
        break;
      }
      case State::Gb: {
        // Whole pairs while no "~" comes.
        while (p + 1 < end && *p != '~') {
          out = put_pair(out, p[0], p[1]);
          p += 2;
        }
        if (p == end) break;
        if (*p == '~') {
          ++p;
          state_ = State::GbTilde;
        } else {
          first_ = *p++;
          state_ = State::GbHalf;
        }
        break;
      }
      case State::GbHalf:
        out = put_pair(out, first_, *p++);
        state_ = State::Gb;
        break;
      case State::GbTilde: {
        const unsigned char d = *p++;
        state_ = d == '{' ? State::Gb : State::Ascii;
        break;
      }
    }
  }
  return out;
}

}  // namespace xlate
