// Shared by the XLATE fuzz targets: whole-input and split-input runs of the
// streaming coders, and the line-length check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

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

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The longest run of bytes between line ends (CR or LF).
inline std::size_t longest_line(const Bytes& text) {
  std::size_t longest = 0, line = 0;
  for (const unsigned char c : text) {
    line = (c == '\n' || c == '\r') ? 0 : line + 1;
    if (line > longest) longest = line;
  }
  return longest;
}

inline Bytes without_lf(const Bytes& text) {
  Bytes out;
  for (const unsigned char c : text)
    if (c != '\n') out.push_back(c);
  return out;
}

}  // namespace xlate::fuzz
