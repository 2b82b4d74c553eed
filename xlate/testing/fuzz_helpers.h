// Shared by the XLATE fuzz targets: runs of the streaming coders on inputs
// cut into pieces, with every loop this processor runs, the comparison with
// the reference loops, and the line-length check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "charcodes.h"
#include "loops.h"
#include "pieces.h"

namespace xlate::fuzz {

using testing::Bytes;

// Runs the coder over the input given in two parts split at `split`.
template <class Coder>
Bytes run(Coder coder, std::span<const unsigned char> input, std::size_t split) {
  const std::size_t cut[] = {split < input.size() ? split : input.size()};
  return testing::feed_cut(coder, input, cut);
}

// Runs the coder over the input in pieces whose sizes are read in turn from
// `sizes` (a size byte of 0 is a piece of 1 byte): with the fuzzer's own
// bytes as sizes, pieces end at places of every kind; with {1}, everywhere.
template <class Coder>
Bytes run_in_pieces(Coder coder, std::span<const unsigned char> input,
                    std::span<const unsigned char> sizes) {
  std::vector<std::size_t> cuts;
  std::size_t at = 0;
  for (std::size_t k = 0; at < input.size(); ++k) {
    const std::size_t size = sizes.empty() ? 1 : sizes[k % sizes.size()] % 64u + 1;
    at += size < input.size() - at ? size : input.size() - at;
    cuts.push_back(at);
  }
  return testing::feed_cut(coder, input, cuts);
}

// Runs the coder up to the first place at or after `from` where it says its
// state is fresh, and a fresh() coder over the rest (as the pump does, and
// the coder itself where it is not fresh there after all).
template <class Coder>
Bytes run_fresh_halves(Coder coder, std::span<const unsigned char> input, std::size_t from) {
  const std::size_t at = coder.fresh_from(input, from < input.size() ? from : input.size());
  if (at > input.size()) std::abort();
  Bytes out = testing::feed_cut(coder, input.first(at), {}, false);
  Coder second = coder.fresh();
  // Not fresh after all: the coder goes on itself, as the pump's does.
  if (!coder.is_fresh()) second = coder;
  const Bytes rest = testing::feed_cut(second, input.subspan(at), {});
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The coder make(loop) gives, with each loop this processor runs, gives the
// expected bytes however the input is cut: in two parts at `split`, byte by
// byte, and in pieces sized by the fuzzer's data; and where it can, in
// halves on both sides of its first fresh place from `split`.
template <class MakeCoder>
void check_pieces(MakeCoder make, std::span<const unsigned char> input, std::size_t split,
                  std::span<const unsigned char> sizes, const Bytes& expected) {
  static constexpr unsigned char kOne[] = {0};
  for (const simd::Loop loop : testing::loops_here()) {
    if (run(make(loop), input, split) != expected) std::abort();
    if (run_in_pieces(make(loop), input, kOne) != expected) std::abort();
    if (run_in_pieces(make(loop), input, sizes) != expected) std::abort();
    if constexpr (requires { make(loop).fresh(); }) {
      if (run_fresh_halves(make(loop), input, split) != expected) std::abort();
    }
  }
}

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The longest run of bytes between line ends (CR or LF).
inline std::size_t longest_line(const Bytes& text) {
  std::size_t longest = 0, line = 0;
  for (const unsigned char c : text) {
    line = (c == zt::kLF || c == zt::kCR) ? 0 : line + 1;
    if (line > longest) longest = line;
  }
  return longest;
}

inline Bytes without_lf(const Bytes& text) {
  Bytes out;
  for (const unsigned char c : text)
    if (c != zt::kLF) out.push_back(c);
  return out;
}

}  // namespace xlate::fuzz
