// The two conversion loops of menu entries 2 and 3, as coders that take the
// input in pieces of any size: feed(bytes, out) writes what those bytes give
// at out (at most max_output(bytes.size()) bytes) and returns the end of it.
// A lead byte at the end of a piece waits for its trail byte in the next one;
// at the end of the input it is dropped. The text goes a block of 16 bytes at
// a time, whatever it holds: the answers from G2BCODE's flat arrays, eight
// at a time, put over the characters' bytes in a register (entry 3 also
// takes out the bytes it drops there), then the block's one store; entry 3
// takes 32 bytes at a time where the processor has AVX2 (see
// simd/implementation.h). Bytes go one at a time only near a piece's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "charcodes.h"
#include "g2b_code.h"
#include "simd/implementation.h"

namespace xlate {

// Entry 2: GB text, or a ZTX document (its header skipped), to BIG5.
class GbToBig5 {
 public:
  GbToBig5(const G2BCODE& table, bool ztx_document, simd::Loop loop = simd::best_loop());
  // It writes whole blocks of 16 bytes at a time.
  static constexpr std::size_t max_output(std::size_t in) { return 2 * in + 2 + 16; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  // After a byte below the lead bytes (a single byte or a second byte) a
  // character starts and nothing is pending: the state of fresh(), a coder
  // past the header (see Splittable in coder_pump.h).
  GbToBig5 fresh() const;
  bool is_fresh() const { return !has_lead_ && header_left_ == 0; }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;

 private:
  template <class Block>
  unsigned char* feed_with(std::span<const unsigned char> bytes, unsigned char* out);

  const zt::Code* big5_of_;
  const std::uint16_t* big5_pairs_;
  bool ztx_;
  simd::Loop loop_;
  std::uint64_t header_left_;
  unsigned char lead_ = 0;
  bool has_lead_ = false;
};

// Entry 3: BIG5 text to GB. Every line end becomes CR: CR LF keeps its CR, a
// LF that does not follow a single-byte CR (a Unix line end) is written as
// CR. Other control bytes are dropped; bytes 0x20 to 0xA0 are copied.
class Big5ToGb {
 public:
  // A loop that does not run here gives way to the best after it that does.
  explicit Big5ToGb(const G2BCODE& table, simd::Loop loop = simd::best_loop());
  static constexpr std::size_t max_output(std::size_t in) { return in + 2 + 16; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  // After a byte from 0x20 to 0xA0 (a single byte or a second byte, no CR)
  // a character starts and nothing is pending: the state of fresh() (see
  // Splittable in coder_pump.h).
  Big5ToGb fresh() const;
  bool is_fresh() const { return !has_lead_ && !after_cr_; }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;

 private:
  template <class Block>
  unsigned char* feed_with(std::span<const unsigned char> bytes, unsigned char* out);

  const std::uint16_t* gb_pairs_;
  simd::Loop loop_;
  unsigned char lead_ = 0;
  bool has_lead_ = false;
  bool after_cr_ = false;  // the last byte was a single-byte CR
};

}  // namespace xlate
