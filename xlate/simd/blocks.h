// The coders' fast paths, a block of sixteen bytes at a time, on any of the
// block implementations (PlainBlock, Sse2Block; see implementation.h): a run
// of bytes of one kind copied, or a run of two-byte characters through the HZ
// transform, up to the first byte of another kind; which bytes of a block
// begin characters; pairs looked up in a table of words.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "width.h"

namespace xlate::simd {

// What every block implementation offers, with the same answers: sixteen
// bytes, each question giving a mask with bit k set for byte k.
template <class Block>
concept ByteBlock = requires(const Block b, const unsigned char* in, unsigned char* out,
                             const std::uint16_t* table, unsigned char c, unsigned mask) {
  Block(in);
  { b.equal(c) } -> std::same_as<unsigned>;
  { b.at_least(c) } -> std::same_as<unsigned>;
  { b.below(c) } -> std::same_as<unsigned>;
  // at_least(c) for c of at most 0x80, perhaps in fewer steps.
  { b.at_least_low(c) } -> std::same_as<unsigned>;
  { b.at_least_low_or_equal(c, c) } -> std::same_as<unsigned>;
  { b.equal_either(c, c) } -> std::same_as<unsigned>;
  b.store(out);
  // The eight pairs as 16-bit codes, first byte high, with 0x8080 taken off
  // or added modulo 65536; taken off where `yes` (0 or 1) is 1.
  { b.pairs_minus_8080() } -> std::same_as<Block>;
  { b.pairs_plus_8080() } -> std::same_as<Block>;
  { b.pairs_minus_8080_if_bit(mask) } -> std::same_as<Block>;
  // Eight pairs, each two bytes from `in` + 2j as a word looked up in `table`.
  { Block::looked_up_pairs(in, table) } -> std::same_as<Block>;
  // With pair j of the first (second) block over a character that begins at
  // byte 2j (2j + 1), as `mask` marks them.
  { b.with_pairs(b, b, mask) } -> std::same_as<Block>;
  // With c where `mask` has a bit.
  { b.with_byte(c, mask) } -> std::same_as<Block>;
  // Byte k taken out, the bytes after it moved down one; k = 16: as they are.
  { b.without_byte(mask) } -> std::same_as<Block>;
};

// The last bytes before `end`, fewer than a block, copied into a whole one so
// that the same questions can be asked of them.
template <ByteBlock Block>
Block tail_block(const unsigned char* p, const unsigned char* end) {
  unsigned char last[kWidth] = {};
  std::memcpy(last, p, static_cast<std::size_t>(end - p));
  return Block(last);
}

// Copies the bytes from `in` up to the first that stop marks (stop takes a
// Block and gives its mask), or up to `end`; returns how many. A block at a
// time: up to kWidth - 1 bytes past them are written at out too.
template <ByteBlock Block, class Stop>
std::size_t copy_until(const unsigned char* in, const unsigned char* end, unsigned char* out,
                       Stop stop) {
  std::size_t i = 0;
  for (; end - (in + i) >= static_cast<std::ptrdiff_t>(kWidth); i += kWidth) {
    const Block b(in + i);
    b.store(out + i);
    const unsigned m = stop(b);
    if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
  }
  const auto left = static_cast<unsigned>(end - (in + i));
  if (left == 0) return i;
  const Block b = tail_block<Block>(in + i, end);
  b.store(out + i);
  return i + static_cast<std::size_t>(std::countr_zero(stop(b) | (~0u << left)));
}

// The pairs of bytes from `in`, up to the first pair whose first byte stop
// marks or the last whole pair before `end`, written at out with 0x8080 taken
// off (Minus) or added; returns how many pairs. Up to kWidth - 1 bytes past
// them are written too.
template <ByteBlock Block, bool Minus, class Stop>
std::size_t transform_pairs_until(const unsigned char* in, const unsigned char* end,
                                  unsigned char* out, Stop stop) {
  constexpr unsigned kFirstBytes = 0x5555;
  const auto transform = [](const Block& b) {
    return Minus ? b.pairs_minus_8080() : b.pairs_plus_8080();
  };
  std::size_t i = 0;
  for (; end - (in + i) >= static_cast<std::ptrdiff_t>(kWidth); i += kWidth) {
    const Block b(in + i);
    transform(b).store(out + i);
    const unsigned m = stop(b) & kFirstBytes;
    if (m != 0) return (i + static_cast<std::size_t>(std::countr_zero(m))) / 2;
  }
  const auto whole = static_cast<unsigned>(end - (in + i)) & ~1u;
  if (whole == 0) return i / 2;
  const Block b = tail_block<Block>(in + i, end);
  transform(b).store(out + i);
  const unsigned m = (stop(b) & kFirstBytes) | (~0u << whole);
  return (i + static_cast<std::size_t>(std::countr_zero(m))) / 2;
}

// Of 16 bytes (or 32, for the wider loops), the ones that begin a two-byte
// character, when `leads` marks the bytes that begin one unless they are a
// second byte themselves and byte 0 is (`first_is_second` 1) or is not a
// second byte, for blocks taken one after another whatever their last byte
// is. A run of leads begins with a character, so its characters begin at its
// bytes of the run's first byte's parity; the runs begun at an odd byte are
// found by adding the even runs' first bits, which clears those runs whole. A
// few steps on the mask, without the loads of a table.
inline std::uint32_t first_bytes_after(std::uint32_t leads, std::uint32_t first_is_second) {
  // A carry out of bit 31 falls on no lead.
  constexpr std::uint32_t kEven = 0x55555555u;
  const std::uint32_t l = leads & ~first_is_second;
  const std::uint32_t run_starts = l & ~(l << 1);
  const std::uint32_t odd_runs = (l + (run_starts & kEven)) & l;
  return ((l ^ odd_runs) & kEven) | (odd_runs & ~kEven);
}

// One pair, with 0x8080 taken off or added.
inline void pair_minus_8080(const unsigned char* in, unsigned char* out) {
  const unsigned code = ((unsigned{in[0]} << 8) + in[1] + 0x10000u - 0x8080u) & 0xFFFFu;
  out[0] = static_cast<unsigned char>(code >> 8);
  out[1] = static_cast<unsigned char>(code & 0xFFu);
}
inline void pair_plus_8080(const unsigned char* in, unsigned char* out) {
  const unsigned code = ((unsigned{in[0]} << 8) + in[1] + 0x8080u) & 0xFFFFu;
  out[0] = static_cast<unsigned char>(code >> 8);
  out[1] = static_cast<unsigned char>(code & 0xFFu);
}

// A character's two bytes as one word, and that word's answer in `pairs`
// written as two bytes.
inline void put_pair(const unsigned char* in, unsigned char* out, const std::uint16_t* pairs) {
  std::uint16_t key = 0;
  std::memcpy(&key, in, sizeof key);
  std::memcpy(out, pairs + key, sizeof key);
}

// The block loops of the table lookups take one block after another,
// whatever their last byte is: a character that begins at a block's last byte
// gets its first byte's answer there, and both its bytes' with the next
// block. This is that character (`carry` 1), looked up and written over the
// last block's last byte and this block's byte 0; without one, a pair written
// past the block's output, where the next block's bytes go.
inline void put_carried(const unsigned char* in, unsigned carry, unsigned char* out,
                        const std::uint16_t* pairs) {
  // -1 or 16 by arithmetic: written as a choice, it became a branch that the
  // text makes hard to predict.
  const std::ptrdiff_t at = 16 - 17 * static_cast<std::ptrdiff_t>(carry);
  put_pair(in + at, out + at, pairs);
}

}  // namespace xlate::simd
