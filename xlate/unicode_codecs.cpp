/*
 * Converts text piece by piece between a two-byte set and UTF-8. Each feed() alternates between a
 * fast run over a lookup table and a step for a single byte, which takes what the run leaves: the
 * last few bytes, characters cut between pieces, and misses. The tally's offset at the start of a
 * piece turns positions in it into offsets in the whole input, and it grows by the piece's full
 * size at the end. finish() must follow the last feed(), since only then is a character still
 * pending known to be broken.
 */
#include "unicode_codecs.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "g2b_code.h"
#include "unicode_maps.h"

namespace xlate {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Writes three bytes at most, so c must be below 0x10000; the callers pass 16-bit table values or
// U+FFFD. U+554A gives E5 95 8A.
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

// Each code's character as its UTF-8 bytes and, last, their number; all 0
// for a pair that is no code of the set or has no character. Built once.
using Utf8Bytes = std::array<unsigned char, 4>;
// Indexed by lead << 8 | trail over all 65536 pairs, so a reader may look up two arbitrary bytes
// without a range check: pairs outside the set keep a count of 0. The fourth byte is free for the
// count because no 16-bit character needs more than three.
std::vector<Utf8Bytes> utf8_table(TwoByteSet set) {
  std::vector<Utf8Bytes> table(0x10000);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const auto l = static_cast<unsigned char>(lead);
      const auto t = static_cast<unsigned char>(trail);
      if (!is_lead(set, l) || !is_trail(set, t)) continue;
      const std::uint16_t c = unicode_of(set, l, t);
      if (c == 0) continue;
      Utf8Bytes& bytes = table[lead << 8 | trail];
      bytes[3] = static_cast<unsigned char>(put_utf8(c, bytes.data()) - bytes.data());
    }
  }
  return table;
}

// The first call builds both tables, whichever set is asked for. They last as long as the program,
// so coders can hold and copy the bare pointer.
const Utf8Bytes* utf8_table_of(TwoByteSet set) {
  static const std::vector<Utf8Bytes> gb = utf8_table(TwoByteSet::Gb);
  static const std::vector<Utf8Bytes> big5 = utf8_table(TwoByteSet::Big5);
  return (set == TwoByteSet::Gb ? gb : big5).data();
}

// Copies the eight bytes at p to out and returns how many of them lead as
// ASCII (8: all).
std::size_t ascii_prefix(const unsigned char* p, unsigned char* out) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  std::memcpy(out, p, 8);
  const std::uint64_t high = word & kHighBits;
  if (high == 0) return 8;
  // The first byte in memory is the lowest of the word on a little-endian machine and the highest
  // on a big-endian one. If the third byte is the first with its high bit set, the count is 23 or
  // 16 zeros, and either divided by 8 gives 2.
  const int bit =
      std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
  return static_cast<std::size_t>(bit) / 8;
}

// The run from p of ASCII and of characters the table knows, while eight
// bytes are left: written at out (which it moves on); returns where it ends.
// Up to 8 bytes past the output are written too.
const unsigned char* known_codes(const unsigned char* p, const unsigned char* end,
                                 const Utf8Bytes* table, unsigned char*& out) {
  while (end - p >= 8) {
    // All eight bytes are copied, but out moves on only past the ASCII ones; what was copied
    // beyond them is overwritten by the next character.
    const std::size_t ascii = ascii_prefix(p, out);
    p += ascii;
    out += ascii;
    while (end - p >= 2 && *p >= 0x80) {
      const Utf8Bytes& utf8 = table[static_cast<unsigned>(p[0] << 8 | p[1])];
      // p stays on the first byte of the pair, so feed() can decide between a lone lead, a pair
      // without a character and a byte that is no lead.
      if (utf8[3] == 0) return p;
      // A fixed copy of four bytes avoids a branch on the length; the count byte that comes along
      // lies past the new out unless overwritten.
      std::memcpy(out, utf8.data(), 4);
      out += utf8[3];
      p += 2;
    }
  }
  return p;
}

// The run from p of ASCII and of well-formed two- and three-byte sequences
// whose characters have codes, while eight bytes are left: written at out
// (which it moves on); returns where it ends.
const unsigned char* known_characters(const unsigned char* p, const unsigned char* end,
                                      const std::uint16_t* codes, unsigned char*& out) {
  while (end - p >= 8) {
    const std::size_t ascii = ascii_prefix(p, out);
    p += ascii;
    out += ascii;
    // Three bytes must be left because p[2] may be read before the length of the sequence is
    // known.
    while (end - p >= 3 && *p >= 0x80) {
      const unsigned b = p[0];
      std::uint16_t code = 0;
      std::size_t length = 0;
      // Past U+07FF and below U+10000, without the overlong forms of E0
      // and the surrogates of ED.
      if ((b & 0xF0) == 0xE0 && b != 0xE0 && b != 0xED && (p[1] & 0xC0) == 0x80 &&
          (p[2] & 0xC0) == 0x80) {
        code = codes[(b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu)];
        length = 3;
      } else if (b >= 0xC2 && b <= 0xDF && (p[1] & 0xC0) == 0x80) {
        code = codes[(b & 0x1Fu) << 6 | (p[1] & 0x3Fu)];
        length = 2;
      }
      // Zero means either that neither form matched or that the character has no code. Sequences
      // led by E0, ED or F0 to F4 also end the run here, and step() checks them in full.
      if (code == 0) return p;
      out[0] = static_cast<unsigned char>(code >> 8);
      out[1] = static_cast<unsigned char>(code & 0xFF);
      out += 2;
      p += length;
    }
  }
  return p;
}

}  // namespace

// The search starts at 1 because the byte before the span is not visible. A BIG5 trail of 0x40 to
// 0x7E also satisfies the test, which does no harm: it ends its character, so the next byte starts
// a new one.
std::size_t after_ascii(std::span<const unsigned char> bytes, std::size_t from) {
  for (std::size_t p = from < 1 ? 1 : from; p < bytes.size(); ++p) {
    if (bytes[p - 1] < 0x80) return p;
  }
  return bytes.size();
}

TwoByteToUtf8::TwoByteToUtf8(TwoByteSet set, bool stop_at_first)
    : set_(set), stop_(stop_at_first), utf8_(utf8_table_of(set)) {}

// The miss is counted in either mode; stop_ only holds back the replacement character.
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
        // The lead is the byte before p, even if it ended the previous piece: then p is begin and
        // the result is base - 1. A valid trail without a character is used up with its lead, as
        // one miss.
        out = c != 0 ? put_utf8(c, out) : miss(at(p) - 1, out);
        ++p;
        continue;
      }
      // In GB, B0 followed by 41 gives U+FFFD and then "A".
      out = miss(at(p) - 1, out);  // a lone lead byte; *p starts afresh
    }
    p = known_codes(p, end, utf8_, out);
    if (p == end) break;
    const unsigned char b = *p;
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
  // A pending lead was the last byte read, so its offset is one less than the total.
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
  // Counted at the start of the sequence, not at the byte that broke it.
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
  // Characters past the Basic Multilingual Plane lie outside the array and count as misses.
  const std::uint16_t code = c < 0x10000 ? codes_[c] : 0;
  if (code == 0) return miss(out);
  *out++ = static_cast<unsigned char>(code >> 8);
  *out++ = static_cast<unsigned char>(code & 0xFF);
  return out;
}

// One byte at offset `at`, by the rules of well-formed UTF-8.
unsigned char* Utf8ToTwoByte::step(unsigned char b, std::uint64_t at, unsigned char* out) {
  // At most two rounds: the second finds need_ at 0 and returns.
  for (;;) {  // once more for a byte that ends a broken sequence
    if (need_ == 0) {
      start_ = at;
      if (b < 0x80) {
        *out++ = b;
      } else if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1;
        bits_ = b & 0x1Fu;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // The narrowed range holds for the second byte only. E0 9F fails it, giving one miss for
        // E0 and, in the second round, another for the stray 9F.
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
    // For E5 95 8A the bits grow from 5 to 0x155 to 0x554A.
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
    // The fast run expects p at the start of a character, so it must wait until a sequence from
    // before is complete or broken.
    if (need_ == 0) {
      p = known_characters(p, end, codes_, out);
      if (p == end) break;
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
