// The cutter: it cuts where the byte-by-byte reference loop cuts, wherever the
// input's buffers end (every byte a buffer of its own included); the pieces
// concatenate to the input and none holds more than one byte past the hard
// limit (65001 bytes with the program's limits). Most runs use small limits
// chosen by the input so that they are met often; a few use the program's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_cutter.h"
#include "fuzz_helpers.h"
#include "reference_loops.h"

namespace {

using xlate::fuzz::Bytes;
using xlate::fuzz::check;

std::vector<std::size_t> cut(const Bytes& in, std::size_t part, std::size_t soft,
                             std::size_t hard) {
  std::vector<std::size_t> pieces{0};
  xlate::PieceCutter cutter(soft, hard);
  for (std::size_t at = 0; at < in.size(); at += part) {
    std::span<const unsigned char> rest(in.data() + at, std::min(part, in.size() - at));
    while (!rest.empty()) {
      const auto step = cutter.next(rest);
      check(step.taken > 0 && step.taken <= rest.size());
      pieces.back() += step.taken;
      rest = rest.subspan(step.taken);
      if (step.piece_full) pieces.push_back(0);
    }
  }
  return pieces;
}

void check_cut(const Bytes& in, std::size_t part, std::size_t soft, std::size_t hard) {
  const auto pieces = cut(in, part, soft, hard);
  check(pieces == xlate::reference::piece_lengths(in, soft, hard));
  check(cut(in, 1, soft, hard) == pieces);
  std::size_t total = 0;
  for (const std::size_t p : pieces) {
    check(p <= hard + 1);
    total += p;
  }
  check(total == in.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t part = std::size_t{data[0]} % 64 + 1;
  const std::size_t soft = std::size_t{data[1]} + 1;
  const std::size_t hard = soft + data[2];
  const std::span<const unsigned char> unit(data + 3, size - 3);
  const Bytes in(unit.begin(), unit.end());
  check_cut(in, part, soft, hard);

  // Every 64th run (they are slow): the program's limits, on the bytes
  // repeated past two hard limits.
  static unsigned runs = 0;
  if (++runs % 64 == 0 && !unit.empty()) {
    Bytes big(2 * xlate::kPieceHardLimit + 1000);
    std::size_t filled = std::min(unit.size(), big.size());
    std::copy_n(unit.begin(), filled, big.begin());
    for (; filled < big.size(); filled *= 2) {
      std::copy_n(big.begin(), std::min(filled, big.size() - filled),
                  big.begin() + static_cast<std::ptrdiff_t>(filled));
    }
    check_cut(big, part * 4099, xlate::kPieceSoftLimit, xlate::kPieceHardLimit);
  }
  return 0;
}
