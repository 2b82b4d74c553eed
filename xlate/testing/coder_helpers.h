// Runs the streaming coders over whole strings, in parts of a chosen size.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hz_decoder.h"
#include "hz_encoder.h"

namespace xlate::testing {

inline std::span<const unsigned char> bytes_of(std::string_view s, std::size_t from,
                                               std::size_t n) {
  return {reinterpret_cast<const unsigned char*>(s.data()) + from, n};
}

template <class Coder>
std::string run_coder(Coder& coder, std::string_view input, std::size_t part) {
  std::string result;
  std::vector<unsigned char> out(Coder::max_output(part) + 8);
  for (std::size_t at = 0; at < input.size(); at += part) {
    const std::size_t n = std::min(part, input.size() - at);
    unsigned char* end = coder.feed(bytes_of(input, at, n), out.data());
    result.append(reinterpret_cast<const char*>(out.data()),
                  static_cast<std::size_t>(end - out.data()));
  }
  if constexpr (requires { coder.finish(out.data()); }) {
    unsigned char* end = coder.finish(out.data());
    result.append(reinterpret_cast<const char*>(out.data()),
                  static_cast<std::size_t>(end - out.data()));
  }
  return result;
}

inline std::string encode(std::string_view input, bool ztx, std::size_t part = 1 << 16) {
  CVTCODE encoder(ztx);
  return run_coder(encoder, input, std::max<std::size_t>(part, 1));
}

inline std::string decode(std::string_view input, std::size_t part = 1 << 16) {
  HzDecoder decoder;
  return run_coder(decoder, input, std::max<std::size_t>(part, 1));
}

inline std::string times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace xlate::testing
