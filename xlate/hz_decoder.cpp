#include "hz_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "charcodes.h"
#include "simd/blocks.h"

namespace xlate {
namespace {

// Most of a text goes through windows of 64 bytes: the "~"s of a window and
// the bytes after them are found at once, and an escape is taken from those
// masks, without leaving the loop over the window's escapes.
constexpr std::size_t kWindow = 64;
// A window is taken while this much is left: the window and the four blocks
// stored from any place in it.
constexpr std::ptrdiff_t kWindowNeeds = 2 * kWindow + 1;
constexpr std::uint64_t kEvenBytes = 0x5555555555555555u;

// Bit j for the bytes p[j] equal to c, j from 0 to 64 (the last one high).
struct WindowMask {
  std::uint64_t at;     // p[j] == c
  std::uint64_t after;  // p[j + 1] == c
};
template <simd::ByteBlock Block>
WindowMask window_mask(const unsigned char* p, unsigned char c) {
  std::uint64_t m = 0;
  for (std::size_t j = 0; j < kWindow; j += simd::kWidth) {
    const Block b(p + j);
    m |= std::uint64_t{b.equal(c)} << j;
  }
  return {m, (m >> 1) | std::uint64_t{p[kWindow] == c} << (kWindow - 1)};
}

// N bytes from `from` at out: as they are in the ASCII state, each pair
// raised by 0x80 in the GB state. A branch on the state, not a blend of
// both: in real text the state alternates, which the processor foresees.
template <simd::ByteBlock Block, std::size_t N>
void put_bytes(const unsigned char* from, unsigned char* out, bool gb) {
  if (gb) {
    for (std::size_t j = 0; j < N; j += simd::kWidth) {
      Block(from + j).pairs_plus_8080().store(out + j);
    }
  } else {
    for (std::size_t j = 0; j < N; j += simd::kWidth) Block(from + j).store(out + j);
  }
}

struct WindowsDone {
  const unsigned char* p;
  unsigned char* out;
  bool gb;
};

// From a place in the ASCII or GB state, the windows while enough is left.
// Only a "~" that begins a pair counts in the GB state; a window that ends
// inside a pair leaves its first byte to the next.
template <simd::ByteBlock Block>
WindowsDone decode_windows(const unsigned char* p, const unsigned char* end, unsigned char* out,
                           bool gb) {
  while (end - p >= kWindowNeeds) {
    const WindowMask tildes = window_mask<Block>(p, '~');
    const std::uint64_t opens = window_mask<Block>(p, '{').after;
    std::uint64_t left = tildes.at;
    // The "~"s that count: in the GB state those of the pairs' parity.
    std::uint64_t counted = gb ? kEvenBytes : ~std::uint64_t{0};
    std::size_t at = 0;
    for (;;) {
      const std::uint64_t escapes = left & counted;
      if (escapes == 0) break;
      const auto tilde = static_cast<std::size_t>(std::countr_zero(escapes));
      // Most runs are short: two blocks, four for a long one.
      put_bytes<Block, 2 * simd::kWidth>(p + at, out, gb);
      if (tilde - at > 2 * simd::kWidth) put_bytes<Block, kWindow>(p + at, out, gb);
      out += tilde - at;
      // "~~" in the ASCII state is a "~"; "~{" enters the GB state; every
      // other escape leaves the GB state (or stays out of it).
      *out = '~';
      out += static_cast<std::size_t>(!gb) & ((tildes.after >> tilde) & 1u);
      gb = ((opens >> tilde) & 1u) != 0;
      counted = gb ? ((tilde & 1u) != 0 ? ~kEvenBytes : kEvenBytes) : ~std::uint64_t{0};
      left &= ~((std::uint64_t{4} << tilde) - 1);  // the escape's two bytes
      at = tilde + 2;
    }
    // The rest of the window, whole pairs in the GB state.
    const std::size_t rest = at < kWindow ? kWindow - at : 0;
    put_bytes<Block, kWindow>(p + at, out, gb);
    const std::size_t taken = gb ? rest & ~std::size_t{1} : rest;
    out += taken;
    p += at + taken;
  }
  return {p, out, gb};
}

}  // namespace

HzDecoder::HzDecoder(simd::Loop loop) : loop_(simd::runnable(loop)) {}

unsigned char* HzDecoder::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  return simd::with_blocks(
      loop_, [&](auto blocks) { return feed_with<typename decltype(blocks)::Block>(bytes, out); });
}

template <class Block>
unsigned char* HzDecoder::feed_with(std::span<const unsigned char> bytes, unsigned char* out) {
  // The state lives in a local here: the byte stores through `out` could
  // otherwise alias the members and force a reload after each one.
  State state = state_;
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  // A state left open by the last piece takes the first byte.
  if (p < end && state != State::Ascii && state != State::Gb) out = close_state(state, *p++, out);
  if (state == State::Ascii || state == State::Gb) {
    const WindowsDone done = decode_windows<Block>(p, end, out, state == State::Gb);
    p = done.p;
    out = done.out;
    state = done.gb ? State::Gb : State::Ascii;
  }
  out = decode_rest<Block>(state, p, end, out);
  state_ = state;
  return out;
}

unsigned char* HzDecoder::close_state(State& state, unsigned char c, unsigned char* out) const {
  if (state == State::AsciiTilde) {
    if (c == '~') *out++ = '~';
    state = c == '{' ? State::Gb : State::Ascii;
  } else if (state == State::GbTilde) {
    state = c == '{' ? State::Gb : State::Ascii;
  } else {
    const unsigned char pair[2] = {first_, c};
    simd::pair_plus_8080(pair, out);
    out += 2;
    state = State::Gb;
  }
  return out;
}

template <class Block>
unsigned char* HzDecoder::decode_rest(State& state, const unsigned char* p,
                                      const unsigned char* end, unsigned char* out) {
  const auto tilde = [](const Block& b) { return b.equal('~'); };
  while (p < end) {
    if (state == State::Ascii) {
      // Copied up to the next "~".
      const std::size_t n = simd::copy_until<Block>(p, end, out, tilde);
      p += n;
      out += n;
      if (p == end) break;
    } else {
      // Whole pairs while no "~" comes first in a pair.
      const std::size_t pairs = simd::transform_pairs_until<Block, false>(p, end, out, tilde);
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
  return out;
}

std::size_t HzDecoder::fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
  if (from >= bytes.size()) return bytes.size();
  const void* lf = std::memchr(bytes.data() + from, zt::kLF, bytes.size() - from);
  if (lf == nullptr) return bytes.size();
  return static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes.data()) + 1;
}

}  // namespace xlate
