#include "file_cutter.h"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include "console.h"

namespace xlate {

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
  constexpr std::size_t kChunk = 1 << 18;
  const auto buffer = std::make_unique<unsigned char[]>(kChunk);
  std::uint64_t number = 1;
  auto piece = open_piece(stem, number);
  if (!piece) return CutResult::PieceFailed;
  PieceCutter cutter;
  for (;;) {
    const std::size_t got = in.read({buffer.get(), kChunk});
    if (got == 0) break;
    std::span<const unsigned char> part(buffer.get(), got);
    while (!part.empty()) {
      const PieceCutter::Step step = cutter.next(part);
      piece->write(part.first(step.taken));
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
