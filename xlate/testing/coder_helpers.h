// Runs the streaming coders over whole strings, in parts of a chosen size,
// with every loop this processor runs: they must agree, and the answer is
// theirs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hz_decoder.h"
#include "hz_encoder.h"
#include "loops.h"
#include "pieces.h"

namespace xlate::testing {

inline std::span<const unsigned char> bytes_of(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}
inline std::span<const unsigned char> bytes_of(std::string_view s, std::size_t from,
                                               std::size_t n) {
  return bytes_of(s).subspan(from, n);
}

template <class Coder>
std::string run_coder(Coder& coder, std::string_view input, std::size_t part) {
  const Bytes out = feed_cut(coder, bytes_of(input), every(part, input.size()));
  return {out.begin(), out.end()};
}

// What make(loop) gives with every loop that runs here, which must all give
// the same (a test fails, naming the loop, where one does not).
template <class Make>
std::string with_every_loop(Make make) {
  std::optional<std::string> first;
  for (const simd::Loop loop : loops_here()) {
    std::string got = make(loop);
    if (!first) {
      first = std::move(got);
    } else {
      EXPECT_EQ(got, *first) << "the " << simd::name_of(loop) << " loop differs from the "
                             << simd::name_of(loops_here().front()) << " loop";
    }
  }
  return first.value_or(std::string());
}

inline std::string encode(std::string_view input, bool ztx, std::size_t part = 1 << 16) {
  return with_every_loop([&](simd::Loop loop) {
    CVTCODE encoder(ztx, loop);
    return run_coder(encoder, input, part);
  });
}

inline std::string decode(std::string_view input, std::size_t part = 1 << 16) {
  return with_every_loop([&](simd::Loop loop) {
    HzDecoder decoder(loop);
    return run_coder(decoder, input, part);
  });
}

inline std::string times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace xlate::testing
