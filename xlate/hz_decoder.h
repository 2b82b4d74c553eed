// HZ text to GB text: a two-state byte machine. In the ASCII state bytes are
// copied and "~~" is one "~"; "~{" enters the GB state, where each pair of
// bytes gains 0x80 on each byte; "~}" leaves it. Any other "~" escape is
// dropped whole (and ends the GB state).
#pragma once

#include <cstddef>
#include <span>

#include "simd/implementation.h"

namespace xlate {

class HzDecoder {
 public:
  // A loop that does not run here gives way to the best after it that does.
  explicit HzDecoder(simd::Loop loop = simd::best_loop());
  // Room that feed() may need for an input of n bytes (it writes whole
  // blocks of 16 bytes at a time).
  static constexpr std::size_t max_output(std::size_t n) { return n + 1 + 16; }

  // Decodes the next bytes into out, which has room for max_output(bytes.size());
  // returns the end of what was written. A character cut off by the end of the
  // text is dropped (nothing to finish).
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  // After a LF the text is most often in the ASCII state, the state of
  // fresh() (see Splittable in coder_pump.h); is_fresh() tells.
  HzDecoder fresh() const { return HzDecoder(loop_); }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;
  bool is_fresh() const { return state_ == State::Ascii; }

 private:
  template <class Block>
  unsigned char* feed_with(std::span<const unsigned char> bytes, unsigned char* out);

  enum class State { Ascii, AsciiTilde, Gb, GbTilde, GbHalf };
  // The first byte of a piece, in a state that the last piece left open
  // (inside an escape or a pair); returns the end of what was written.
  unsigned char* close_state(State& state, unsigned char c, unsigned char* out) const;
  // What the windows leave, from p in the ASCII or GB state, a run at a time.
  template <class Block>
  unsigned char* decode_rest(State& state, const unsigned char* p, const unsigned char* end,
                             unsigned char* out);
  simd::Loop loop_;
  State state_ = State::Ascii;
  unsigned char first_ = 0;  // the first byte of a pair in the GB state
};

}  // namespace xlate
