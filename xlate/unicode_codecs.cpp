#include "unicode_codecs.h"

#include "g2b_scan.h"
#include "unicode_maps.h"

namespace xlate {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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

}  // namespace

unsigned char* TwoByteToUtf8::miss(std::uint64_t at, unsigned char* out) {
  misses_.add(at);
  return stop_ ? out : put_utf8(kReplacement, out);
}

unsigned char* TwoByteToUtf8::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  for (const unsigned char b : bytes) {
    if (stop_ && misses_.count != 0) break;
    const std::uint64_t at = offset_++;
    if (has_lead_) {
      has_lead_ = false;
      if (is_trail(set_, b)) {
        const std::uint16_t c = unicode_of(set_, lead_, b);
        out = c != 0 ? put_utf8(c, out) : miss(at - 1, out);
        continue;
      }
      out = miss(at - 1, out);  // a lone lead byte; b starts afresh
    }
    if (b < 0x80) {
      *out++ = b;
    } else if (is_lead(set_, b)) {
      has_lead_ = true;
      lead_ = b;
    } else {
      out = miss(at, out);
    }
  }
  return out;
}

unsigned char* TwoByteToUtf8::finish(unsigned char* out) {
  if (has_lead_ && !(stop_ && misses_.count != 0)) out = miss(offset_ - 1, out);
  has_lead_ = false;
  return out;
}

unsigned char* Utf8ToTwoByte::miss(unsigned char* out) {
  misses_.add(start_);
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
  const std::uint16_t code =
      set_ == TwoByteSet::Gb ? unicode_maps::unicode_to_gb(c) : unicode_maps::unicode_to_big5(c);
  if (code == 0) return miss(out);
  *out++ = static_cast<unsigned char>(code >> 8);
  *out++ = static_cast<unsigned char>(code & 0xFF);
  return out;
}

unsigned char* Utf8ToTwoByte::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  for (const unsigned char b : bytes) {
    const std::uint64_t at = offset_++;
    for (;;) {  // once more for a byte that ends a broken sequence
      if (stop_ && misses_.count != 0) return out;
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
        break;
      }
      if (b < lower_ || b > upper_) {
        need_ = 0;
        lower_ = 0x80;
        upper_ = 0xBF;
        out = miss(out);
        continue;
      }
      lower_ = 0x80;
      upper_ = 0xBF;
      bits_ = bits_ << 6 | (b & 0x3Fu);
      if (--need_ == 0) out = character(bits_, out);
      break;
    }
  }
  return out;
}

unsigned char* Utf8ToTwoByte::finish(unsigned char* out) {
  if (need_ != 0 && !(stop_ && misses_.count != 0)) out = miss(out);
  need_ = 0;
  return out;
}

}  // namespace xlate
