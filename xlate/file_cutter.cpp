#include "file_cutter.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "charcodes.h"
#include "native_path.h"
#include "piece_maker.h"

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
  // Far from the limits only the character boundaries matter, and they can
  // be found without reading every byte: a byte after one below 0x7F (a
  // single-byte character or a second byte) starts a character, and from
  // such a byte on, bytes of 0x7F or more pair off. So jump close to the soft
  // limit, back to the last byte below 0x7F, and pair off from there.
  if (y + 2 < soft_ && i + 1 < n) {
    const std::size_t target = static_cast<std::size_t>(
        std::min<std::uint64_t>(n - 1, static_cast<std::uint64_t>(i) + (soft_ - y) - 2));
    std::size_t start = target;
    while (start > i && part[start - 1] >= zt::kLeadByte) --start;
    const std::size_t jump = start + (target - start) / 2 * 2;
    y += jump - i;
    i = jump;
  }
  while (i < n) {
    const unsigned char b = part[i];
    if (b < zt::kLeadByte) {
      ++y;
      ++i;
      if (y >= soft_ && (b == zt::kLF || y >= hard_)) {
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

std::optional<std::uint64_t> piece_number(const std::string& stem, const std::string& name) {
  const std::string prefix = stem + ".";
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(prefix.size());
  std::uint64_t k = 0;
  const auto [end, bad] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  // piece_name() writes no sign and no leading zero.
  if (bad != std::errc() || end != digits.data() + digits.size() || digits.front() == '0')
    return std::nullopt;
  return k;
}

std::uint64_t most_pieces(std::uint64_t input_size) {
  return input_size / kPieceSoftLimit + 1;
}

std::vector<std::uint64_t> pieces_there(const std::string& stem, std::uint64_t first,
                                        std::uint64_t last) {
  std::vector<std::uint64_t> there;
  // Where the folder can be listed, only the piece names in it are looked
  // at, not one name for each 50000 bytes of the input.
  const std::filesystem::path stem_path = zt::native_path(stem);
  const std::filesystem::path folder =
      stem_path.has_parent_path() ? stem_path.parent_path() : std::filesystem::path(".");
  const std::string base = zt::name_of(stem_path.filename());
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto k = piece_number(base, zt::name_of(entry->path().filename()));
    if (k && *k >= first && *k <= last) there.push_back(*k);
  }
  if (!error) {
    std::sort(there.begin(), there.end());
    return there;
  }
  // The folder could not be listed whole: each name in turn.
  there.clear();
  for (std::uint64_t k = first; k <= last && k != 0; ++k) {
    const bool exists = zt::file_exists(piece_name(stem, k));
    if (exists) there.push_back(k);
    if (!exists && last == kNoLastPiece) break;
  }
  return there;
}

bool piece_hits_input(const std::string& stem, const std::string& input_path,
                      std::uint64_t input_size) {
  const std::optional<zt::FileId> input = zt::file_id(input_path);
  if (!input) return false;
  for (const std::uint64_t k : pieces_there(stem, 1, most_pieces(input_size))) {
    if (zt::file_id(piece_name(stem, k)) == input) return true;
  }
  return false;
}

namespace {

// The most bytes a piece can hold: a two-byte character begun at the hard
// limit's last byte stays whole.
constexpr std::uint64_t kMostInPiece = kPieceHardLimit + 1;

// The pieces from here on that get bytes, when `bytes_left` of the input are
// still to be cut.
std::uint64_t pieces_left(std::uint64_t bytes_left) {
  return (bytes_left + kMostInPiece - 1) / kMostInPiece;
}

CutResult failed_open(const zt::OpenedOutput& piece) {
  return piece.is_input ? CutResult::PieceIsInput : CutResult::PieceFailed;
}

}  // namespace

CutResult cut_file(zt::InputFile& in, const std::string& stem,
                   const std::function<void(const std::string& piece)>& piece_created) {
  // From here on, as far as the input's size tells.
  std::uint64_t left = in.size();
  PieceMaker maker(in, [&stem](std::uint64_t k) { return piece_name(stem, k); });
  std::uint64_t number = 1;
  zt::OpenedOutput opened = maker.take(number, pieces_left(left));
  if (!opened.file) return failed_open(opened);
  piece_created(piece_name(stem, number));
  zt::OutputFile* piece = &*opened.file;
  PieceCutter cutter;
  // The pieces are written from the reader's own blocks, with no copy.
  for (auto part = in.next_block(); !part.empty(); part = in.next_block()) {
    while (!part.empty()) {
      const PieceCutter::Step step = cutter.next(part);
      piece->write_through(part.first(step.taken));
      left -= std::min<std::uint64_t>(left, step.taken);
      part = part.subspan(step.taken);
      if (!step.piece_full) continue;
      // Start a new piece.
      if (!piece->commit()) return CutResult::PieceFailed;
      opened = maker.take(++number, pieces_left(left));
      if (!opened.file) return failed_open(opened);
      piece_created(piece_name(stem, number));
      piece = &*opened.file;
    }
    if (piece->failed()) return CutResult::PieceFailed;
  }
  if (in.failed()) return CutResult::ReadFailed;
  return piece->commit() ? CutResult::Done : CutResult::PieceFailed;
}

}  // namespace xlate
