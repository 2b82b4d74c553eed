// Shared by the XLATE fuzz targets: runs of the streaming coders on inputs
// cut into pieces, the comparison with the reference loops, and the
// line-length check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "charcodes.h"

namespace xlate::fuzz {

using Bytes = std::vector<unsigned char>;

// Runs the coder over the input given in two parts split at `split`.
template <class Coder>
Bytes run(Coder coder, std::span<const unsigned char> input, std::size_t split) {
  if (split > input.size()) split = input.size();
  Bytes out(Coder::max_output(input.size()) + 16);
  unsigned char* p = coder.feed(input.first(split), out.data());
  p = coder.feed(input.subspan(split), p);
  if constexpr (requires { coder.finish(p); }) p = coder.finish(p);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// Runs the coder over the input in pieces whose sizes are read in turn from
// `sizes` (a size byte of 0 is a piece of 1 byte): with the fuzzer's own
// bytes as sizes, pieces end at places of every kind; with {1}, everywhere.
template <class Coder>
Bytes run_in_pieces(Coder coder, std::span<const unsigned char> input,
                    std::span<const unsigned char> sizes) {
  Bytes out(Coder::max_output(input.size()) + 16);
  unsigned char* p = out.data();
  std::size_t at = 0;
  for (std::size_t k = 0; at < input.size(); ++k) {
    const std::size_t size = sizes.empty() ? 1 : sizes[k % sizes.size()] % 64u + 1;
    const std::size_t n = size < input.size() - at ? size : input.size() - at;
    p = coder.feed(input.subspan(at, n), p);
    at += n;
  }
  if constexpr (requires { coder.finish(p); }) p = coder.finish(p);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// Runs the coder up to the first place at or after `from` where it says its
// state is fresh, and a fresh() coder over the rest (as the pump does, and
// the coder itself where it is not fresh there after all).
template <class Coder>
Bytes run_fresh_halves(Coder coder, std::span<const unsigned char> input, std::size_t from) {
  const std::size_t at = coder.fresh_from(input, from < input.size() ? from : input.size());
  if (at > input.size()) std::abort();
  Bytes out(Coder::max_output(input.size()) + 32);
  unsigned char* p = coder.feed(input.first(at), out.data());
  Coder second = coder.fresh();
  // Not fresh after all: the coder goes on itself, as the pump's does.
  if (!coder.is_fresh()) second = coder;
  p = second.feed(input.subspan(at), p);
  if constexpr (requires { second.finish(p); }) p = second.finish(p);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

// The coder gives the expected bytes however the input is cut: in two parts
// at `split`, byte by byte, and in pieces sized by the fuzzer's data; and
// where it can, in halves on both sides of its first fresh place from `split`.
template <class MakeCoder>
void check_pieces(MakeCoder make, std::span<const unsigned char> input, std::size_t split,
                  std::span<const unsigned char> sizes, const Bytes& expected) {
  static constexpr unsigned char kOne[] = {0};
  if (run(make(), input, split) != expected) std::abort();
  if (run_in_pieces(make(), input, kOne) != expected) std::abort();
  if (run_in_pieces(make(), input, sizes) != expected) std::abort();
  if constexpr (requires { make().fresh(); }) {
    if (run_fresh_halves(make(), input, split) != expected) std::abort();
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
