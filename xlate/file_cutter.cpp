#include "file_cutter.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "charcodes.h"
#include "cleanup.h"
#include "coder_pump.h"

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
  const std::filesystem::path stem_path(stem);
  const std::filesystem::path folder =
      stem_path.has_parent_path() ? stem_path.parent_path() : std::filesystem::path(".");
  const std::string base = stem_path.filename().string();
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto k = piece_number(base, entry->path().filename().string());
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
// Pieces made before their turn: enough to keep the writer from waiting.
constexpr std::uint64_t kPiecesAhead = 4;

// The pieces, made ahead of the one being written on a thread of their own:
// creating a file costs about as much as writing its 50000 bytes, so the two
// go on side by side. Only the pieces that the input's size says will be
// written are made ahead, none after one that could not be made, each with
// Mode::NewOrReplace: a new name is made at once and removed again if the cut
// does not complete it; an old piece of that name stays as it was until its
// new one, written beside it, is complete.
//
// Meanwhile the signals that others send to end the program are taken by the
// maker's thread, which holds them from a piece's creation to its
// registration for removal: a signal never finds a piece made but unknown to
// the cleanup. Without a thread (the system gave none) each piece is made at
// its turn.
class PieceMaker {
 public:
  PieceMaker(const zt::InputFile& in, const std::string& stem) : in_(in), stem_(stem) {
    zt::install_cleanup_hooks();
    thread_.emplace([this] { make(); });
    if (!thread_->started()) return;
    held_.emplace(zt::HeldSignals::Which::SentEnding);
  }
  PieceMaker(const PieceMaker&) = delete;
  PieceMaker& operator=(const PieceMaker&) = delete;
  ~PieceMaker() {
    if (!thread_->started()) return;
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wanted_.notify_one();
    thread_.reset();  // joined
    ready_.clear();   // the pieces made ahead are removed
    held_.reset();
  }

  // Piece `number` (1, 2, ... in turn) at its turn, emptied; `bytes_left` of
  // the input from its start on are still to be cut.
  zt::OpenedOutput take(std::uint64_t number, std::uint64_t bytes_left) {
    if (!thread_->started()) {
      return zt::OutputFile::create_apart_from(piece_name(stem_, number),
                                               zt::OutputFile::Mode::NewOrReplace, in_);
    }
    // Pieces number to number + n - 1 all get bytes: each holds at most kMostInPiece.
    const std::uint64_t n = (bytes_left + kMostInPiece - 1) / kMostInPiece;
    zt::OpenedOutput piece;
    {
      std::unique_lock lock(mutex_);
      wanted_up_to_ = std::max(number + std::min(n, kPiecesAhead + 1) - 1, number);
      wanted_.notify_one();
      made_.wait(lock, [&] { return !ready_.empty(); });
      piece = std::move(ready_.front());
      ready_.pop_front();
    }
    return piece;
  }

 private:
  void make() {
    zt::take_sent_ending_signals();
    std::unique_lock lock(mutex_);
    for (;;) {
      wanted_.wait(lock, [&] { return stopped_ || (!failed_ && next_ <= wanted_up_to_); });
      if (stopped_) return;
      const std::uint64_t number = next_++;
      lock.unlock();
      zt::OpenedOutput piece = zt::OutputFile::create_apart_from(
          piece_name(stem_, number), zt::OutputFile::Mode::NewOrReplace, in_);
      lock.lock();
      failed_ = !piece.file;
      ready_.push_back(std::move(piece));
      made_.notify_one();
    }
  }

  const zt::InputFile& in_;
  const std::string& stem_;
  std::mutex mutex_;
  std::condition_variable wanted_, made_;
  std::deque<zt::OpenedOutput> ready_;  // made, in turn from the next piece taken
  std::uint64_t next_ = 1;              // the next piece to make
  std::uint64_t wanted_up_to_ = 0;
  bool failed_ = false;  // a piece could not be made: none is made after it
  bool stopped_ = false;
  std::optional<zt::HeldSignals> held_;  // while the maker's thread runs
  std::optional<QuietThread> thread_;
};

CutResult failed_open(const zt::OpenedOutput& piece) {
  return piece.is_input ? CutResult::PieceIsInput : CutResult::PieceFailed;
}

}  // namespace

CutResult cut_file(zt::InputFile& in, const std::string& stem,
                   const std::function<void(const std::string& piece)>& piece_created) {
  // From here on, as far as the input's size tells.
  std::uint64_t left = in.size();
  PieceMaker maker(in, stem);
  std::uint64_t number = 1;
  zt::OpenedOutput opened = maker.take(number, left);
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
      opened = maker.take(++number, left);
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
