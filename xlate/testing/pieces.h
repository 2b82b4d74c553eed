// Feeding a coder (feed(bytes, out), and finish(out) where it has one) an
// input in pieces, for the tests and the fuzz targets: every way they cut an
// input comes down to the places where its pieces end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace xlate::testing {

using Bytes = std::vector<unsigned char>;

// What the coder writes for the input fed in pieces that end at `cuts` (in
// order, each at most input.size()) and the last piece up to its end; then
// finished unless `finish` is false (a first part whose coder goes on
// elsewhere). Each call writes into a buffer of its own of just the room
// the coder asks for, so that a sanitizer sees a write past it.
template <class Coder>
Bytes feed_cut(Coder& coder, std::span<const unsigned char> input,
               std::span<const std::size_t> cuts, bool finish = true) {
  Bytes out;
  const auto keep = [&out](const Bytes& room, const unsigned char* end) {
    out.insert(out.end(), room.data(), end);
  };
  std::size_t at = 0;
  const auto feed = [&](std::size_t to) {
    Bytes room(Coder::max_output(to - at));
    keep(room, coder.feed(input.subspan(at, to - at), room.data()));
    at = to;
  };
  for (const std::size_t cut : cuts) feed(std::max(at, cut));
  feed(input.size());
  if constexpr (requires { coder.finish(nullptr); }) {
    if (finish) {
      Bytes room(Coder::max_output(0));
      keep(room, coder.finish(room.data()));
    }
  }
  return out;
}

// The places where pieces of `part` bytes (at least 1) end in an input of
// `size` bytes, before its end.
inline std::vector<std::size_t> every(std::size_t part, std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = std::max<std::size_t>(part, 1); at < size;
       at += std::max<std::size_t>(part, 1))
    cuts.push_back(at);
  return cuts;
}

}  // namespace xlate::testing
