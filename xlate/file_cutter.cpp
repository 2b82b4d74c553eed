#include "file_cutter.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#include "console.h"

namespace xlate {

namespace {

// Bytes of 0x7F or more among 8, as bit k for byte k.
inline unsigned lead_mask(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    // Bit 7 of each byte: set for 0x80 and more, or for 0x7F.
    const std::uint64_t high =
        (x | ((x & 0x7F7F7F7F7F7F7F7FULL) + 0x0101010101010101ULL)) & 0x8080808080808080ULL;
    // Gathers bit 7 of byte k into bit 56 + k.
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
  } else {
    unsigned mask = 0;
    for (unsigned k = 0; k < 8; ++k) mask |= static_cast<unsigned>(p[k] >= 0x7F) << k;
    return mask;
  }
}

// kAfter[s][mask]: whether the byte after a block of 8 is the second byte of
// a character (1) or starts one (0), when the block's first byte is the
// second byte of a character (s = 1) or starts one (s = 0).
struct BlockTable {
  unsigned char after[2][256];
  constexpr BlockTable() : after{} {
    for (unsigned s = 0; s < 2; ++s) {
      for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned k = s;
        while (k < 8) k += ((mask >> k) & 1u) ? 2u : 1u;
        after[s][mask] = static_cast<unsigned char>(k - 8);
      }
    }
  }
};
constexpr BlockTable kBlocks;

}  // namespace

PieceCutter::Step PieceCutter::next(std::span<const unsigned char> part) {
  const std::size_t n = part.size();
  std::size_t i = 0;
  if (pending_trail_ && n > 0) {
    // The second byte of a character begun in the last part (already counted).
    pending_trail_ = false;
    i = 1;
    if (y_ >= hard_) {
      y_ = 0;
      return {i, true};
    }
  }
  std::uint64_t y = y_;
  // Far from the limits only the character boundaries matter: skip whole
  // blocks of 8 bytes while no character of them can end the piece.
  if (y + 2 < soft_ && i + 1 < n) {
    const std::size_t start = i;
    const std::size_t fast_end = static_cast<std::size_t>(
        std::min<std::uint64_t>(n - 1, static_cast<std::uint64_t>(i) + (soft_ - y) - 2));
    unsigned in_trail = 0;
    while (i + 8 <= fast_end) {
      in_trail = kBlocks.after[in_trail][lead_mask(part.data() + i)];
      i += 8;
    }
    i += in_trail;
    y += i - start;
  }
  while (i < n) {
    const unsigned char b = part[i];
    if (b < 0x7F) {
      ++y;
      ++i;
      if (y >= soft_ && (b == '\n' || y >= hard_)) {
        y_ = 0;
        return {i, true};
      }
    } else {
      y += 2;
      if (i + 1 == n) {
        pending_trail_ = true;
        y_ = y;
        return {n, false};
      }
      i += 2;
      if (y >= hard_) {
        y_ = 0;
        return {i, true};
      }
    }
  }
  y_ = y;
  return {i, false};
}

std::string piece_stem(const std::string& output_name) {
  const auto slash = output_name.rfind('/');
  const auto dot = output_name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output_name;
  return output_name.substr(0, dot);
}

std::string piece_name(const std::string& stem, std::uint64_t number) {
  return stem + "." + std::to_string(number);
}

bool piece_hits_input(const std::string& stem, const std::string& input_path,
                      std::uint64_t input_size) {
  struct stat input {};
  if (stat(input_path.c_str(), &input) != 0) return false;
  // Every piece but the last holds at least kPieceSoftLimit bytes.
  const std::uint64_t most_pieces = input_size / kPieceSoftLimit + 1;
  for (std::uint64_t k = 1; k <= most_pieces; ++k) {
    struct stat piece {};
    if (stat(piece_name(stem, k).c_str(), &piece) == 0 && piece.st_dev == input.st_dev &&
        piece.st_ino == input.st_ino) {
      return true;
    }
  }
  return false;
}

namespace {

std::optional<zt::OutputFile> open_piece(const std::string& stem, std::uint64_t number) {
  const std::string name = piece_name(stem, number);
  auto piece = zt::OutputFile::create(name, zt::OutputFile::Mode::Truncate);
  if (piece) zt::say_line("Now writing " + name + "...");
  return piece;
}

}  // namespace

CutResult cut_file(zt::InputFile& in, const std::string& stem) {
  std::uint64_t number = 1;
  auto piece = open_piece(stem, number);
  if (!piece) return CutResult::PieceFailed;
  PieceCutter cutter;
  // The pieces are written from the input's own blocks, with no copy.
  for (auto part = in.next_block(); !part.empty(); part = in.next_block()) {
    while (!part.empty()) {
      const PieceCutter::Step step = cutter.next(part);
      piece->write_through(part.first(step.taken));
      part = part.subspan(step.taken);
      if (!step.piece_full) continue;
      // Start a new piece.
      if (!piece->commit()) return CutResult::PieceFailed;
      piece = open_piece(stem, ++number);
      if (!piece) return CutResult::PieceFailed;
    }
    if (piece->failed()) return CutResult::PieceFailed;
  }
  if (in.failed()) return CutResult::ReadFailed;
  return piece->commit() ? CutResult::Done : CutResult::PieceFailed;
}

}  // namespace xlate
