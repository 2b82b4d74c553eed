#include "unicode_codecs.h"

#include <cstring>
#include <vector>

#include "g2b_code.h"
#include "unicode_maps.h"

namespace xlate {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

unsigned char* put_utf8(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | c >> 6);
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xE0 | c >> 12);
    *out++ = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool is_lead(TwoByteSet set, unsigned char b) {
  return set == TwoByteSet::Gb ? b >= 0xA1 && b <= 0xFE : b >= 0x81 && b <= 0xFE;
}

bool is_trail(TwoByteSet set, unsigned char b) {
  if (b >= 0xA1 && b <= 0xFE) return true;
  return set == TwoByteSet::Big5 && b >= 0x40 && b <= 0x7E;
}

std::uint16_t unicode_of(TwoByteSet set, unsigned char lead, unsigned char trail) {
  return set == TwoByteSet::Gb ? unicode_maps::gb_to_unicode(lead, trail)
                               : unicode_maps::big5_to_unicode(lead, trail);
}

// Each code's character as its UTF-8 bytes, the first in the low byte, and
// their number in the high byte; 0 for a code with no character. Built once.
std::vector<std::uint32_t> utf8_table(TwoByteSet set) {
  std::vector<std::uint32_t> table(0x10000);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t c =
          unicode_of(set, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      if (c == 0) continue;
      unsigned char bytes[3] = {};
      const auto n = static_cast<std::uint32_t>(put_utf8(c, bytes) - bytes);
      const std::uint32_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2];
      table[lead << 8 | trail] = b0 | b1 << 8 | b2 << 16 | n << 24;
    }
  }
  return table;
}

std::uint32_t utf8_of(TwoByteSet set, unsigned char lead, unsigned char trail) {
  static const std::vector<std::uint32_t> gb = utf8_table(TwoByteSet::Gb);
  static const std::vector<std::uint32_t> big5 = utf8_table(TwoByteSet::Big5);
  return (set == TwoByteSet::Gb ? gb : big5)[static_cast<unsigned>(lead << 8 | trail)];
}

// Copies the run of ASCII bytes from p, eight at a time while eight are
// left; returns where the run (or its whole words) ends.
const unsigned char* ascii_words(const unsigned char* p, const unsigned char* end,
                                 unsigned char*& out) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & kHighBits) != 0) break;
    std::memcpy(out, p, 8);
    out += 8;
    p += 8;
  }
  return p;
}

}  // namespace

std::size_t after_ascii(std::span<const unsigned char> bytes, std::size_t from) {
  for (std::size_t p = from < 1 ? 1 : from; p < bytes.size(); ++p) {
    if (bytes[p - 1] < 0x80) return p;
  }
  return bytes.size();
}

unsigned char* TwoByteToUtf8::miss(std::uint64_t at, unsigned char* out) {
  tally_.add(at);
  return stop_ ? out : put_utf8(kReplacement, out);
}

std::size_t TwoByteToUtf8::fresh_from(std::span<const unsigned char> bytes,
                                      std::size_t from) const {
  return after_ascii(bytes, from);
}

unsigned char* TwoByteToUtf8::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  const unsigned char* const begin = bytes.data();
  const unsigned char* const end = begin + bytes.size();
  const unsigned char* p = begin;
  const std::uint64_t base = tally_.offset();
  const auto at = [&](const unsigned char* q) {
    return base + static_cast<std::uint64_t>(q - begin);
  };
  while (p < end) {
    if (stop_ && tally_.misses().count != 0) break;
    if (has_lead_) {
      has_lead_ = false;
      if (is_trail(set_, *p)) {
        const std::uint16_t c = unicode_of(set_, lead_, *p);
        out = c != 0 ? put_utf8(c, out) : miss(at(p) - 1, out);
        ++p;
        continue;
      }
      out = miss(at(p) - 1, out);  // a lone lead byte; *p starts afresh
    }
    p = ascii_words(p, end, out);
    if (p == end) break;
    const unsigned char b = *p;
    // A whole character at once, its UTF-8 bytes from the table.
    if (b >= 0x80 && end - p >= 2 && is_lead(set_, b) && is_trail(set_, p[1])) {
      const std::uint32_t utf8 = utf8_of(set_, b, p[1]);
      if (utf8 != 0) {
        out[0] = static_cast<unsigned char>(utf8);
        out[1] = static_cast<unsigned char>(utf8 >> 8);
        out[2] = static_cast<unsigned char>(utf8 >> 16);
        out += utf8 >> 24;
        p += 2;
        continue;
      }
    }
    if (b < 0x80) {
      *out++ = b;
    } else if (is_lead(set_, b)) {
      has_lead_ = true;
      lead_ = b;
    } else {
      out = miss(at(p), out);
    }
    ++p;
  }
  tally_.read(bytes.size());
  return out;
}

unsigned char* TwoByteToUtf8::finish(unsigned char* out) {
  if (has_lead_ && !(stop_ && tally_.misses().count != 0)) out = miss(tally_.offset() - 1, out);
  has_lead_ = false;
  return out;
}

Utf8ToTwoByte::Utf8ToTwoByte(TwoByteSet set, bool stop_at_first)
    : set_(set),
      stop_(stop_at_first),
      codes_(set == TwoByteSet::Gb ? unicode_maps::gb_codes() : unicode_maps::big5_codes()) {}

std::size_t Utf8ToTwoByte::fresh_from(std::span<const unsigned char> bytes,
                                      std::size_t from) const {
  return after_ascii(bytes, from);
}

unsigned char* Utf8ToTwoByte::miss(unsigned char* out) {
  tally_.add(start_);
  if (stop_) return out;
  const std::uint16_t square = set_ == TwoByteSet::Gb ? kGbSubstitute : kBig5Substitute;
  *out++ = static_cast<unsigned char>(square >> 8);
  *out++ = static_cast<unsigned char>(square & 0xFF);
  return out;
}

unsigned char* Utf8ToTwoByte::character(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
    return out;
  }
  const std::uint16_t code = c < 0x10000 ? codes_[c] : 0;
  if (code == 0) return miss(out);
  *out++ = static_cast<unsigned char>(code >> 8);
  *out++ = static_cast<unsigned char>(code & 0xFF);
  return out;
}

// One byte at offset `at`, by the rules of well-formed UTF-8.
unsigned char* Utf8ToTwoByte::step(unsigned char b, std::uint64_t at, unsigned char* out) {
  for (;;) {  // once more for a byte that ends a broken sequence
    if (need_ == 0) {
      start_ = at;
      if (b < 0x80) {
        *out++ = b;
      } else if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1;
        bits_ = b & 0x1Fu;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower_ = 0xA0;  // no overlong form
        if (b == 0xED) upper_ = 0x9F;  // no surrogate
        need_ = 2;
        bits_ = b & 0x0Fu;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower_ = 0x90;
        if (b == 0xF4) upper_ = 0x8F;  // nothing past U+10FFFF
        need_ = 3;
        bits_ = b & 0x07u;
      } else {
        out = miss(out);
      }
      return out;
    }
    if (b < lower_ || b > upper_) {
      need_ = 0;
      lower_ = 0x80;
      upper_ = 0xBF;
      out = miss(out);
      if (stop_) return out;
      continue;
    }
    lower_ = 0x80;
    upper_ = 0xBF;
    bits_ = bits_ << 6 | (b & 0x3Fu);
    if (--need_ == 0) out = character(bits_, out);
    return out;
  }
}

unsigned char* Utf8ToTwoByte::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  const unsigned char* const begin = bytes.data();
  const unsigned char* const end = begin + bytes.size();
  const unsigned char* p = begin;
  const std::uint64_t base = tally_.offset();
  while (p < end) {
    if (stop_ && tally_.misses().count != 0) break;
    if (need_ == 0) {
      p = ascii_words(p, end, out);
      if (p == end) break;
      // A whole three-byte sequence (every hanzi) at once.
      if (end - p >= 3 && p[0] >= 0xE1 && p[0] <= 0xEC && (p[1] & 0xC0) == 0x80 &&
          (p[2] & 0xC0) == 0x80) {
        start_ = base + static_cast<std::uint64_t>(p - begin);
        const char32_t c = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        out = character(c, out);
        p += 3;
        continue;
      }
    }
    out = step(*p, base + static_cast<std::uint64_t>(p - begin), out);
    ++p;
  }
  tally_.read(bytes.size());
  return out;
}

unsigned char* Utf8ToTwoByte::finish(unsigned char* out) {
  if (need_ != 0 && !(stop_ && tally_.misses().count != 0)) out = miss(out);
  need_ = 0;
  return out;
}

}  // namespace xlate
