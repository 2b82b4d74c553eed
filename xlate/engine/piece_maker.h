// The pieces of a cut, made ahead of the one being written on a thread of
// their own: creating a file costs about as much as writing its 50000 bytes,
// so the two go on side by side.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "cleanup.h"
#include "ending_signals.h"
#include "files.h"
#include "os/threads.h"

namespace xlate {

// Pieces made before their turn: enough to keep the writer from waiting.
inline constexpr std::uint64_t kPiecesAhead = 4;

// Each piece holds a slot of the cleanup's table from its creation until it
// is complete; while one is written the pieces ahead hold theirs, and the
// menu's output, left empty by a cut, holds one over the whole cut.
inline constexpr std::uint64_t kPieceBeingWritten = 1;
inline constexpr std::uint64_t kOutputOverCut = 1;
static_assert(kPiecesAhead + kPieceBeingWritten + kOutputOverCut <=
                  static_cast<std::uint64_t>(zt::kTemporarySlots),
              "the pieces made ahead need slots for their removal at a signal");

// Only the pieces the caller says will be written are made ahead, none after
// one that could not be made, each with Mode::NewOrReplace: a new name is
// made at once and removed again if the cut does not complete it; an old
// piece of that name stays as it was until its new one, written beside it,
// is complete. Without a thread (the system gave none) each piece is made at
// its turn.
//
// The signals that others send to end the program (zt::HeldSignals's
// SentEnding), while the maker's thread runs:
// - the cutting thread holds them, from the maker's start to its end, so
//   that none reaches it;
// - the maker's thread, started with every signal blocked, lets them in
//   (zt::take_sent_ending_signals) and so takes each one sent;
// - zt::OutputFile holds every signal on the maker's thread from a piece's
//   creation to its registration for removal, so that a signal never finds
//   a piece made but unknown to the cleanup: it arrives just after.
class PieceMaker {
 public:
  using NameOf = std::function<std::string(std::uint64_t number)>;
  PieceMaker(const zt::InputFile& in, NameOf name_of);
  PieceMaker(const PieceMaker&) = delete;
  PieceMaker& operator=(const PieceMaker&) = delete;
  ~PieceMaker();  // the pieces made ahead and not taken are removed

  // Piece `number` (1, 2, ... in turn) at its turn, emptied; `pieces_left`
  // pieces from this one on will get bytes.
  zt::OpenedOutput take(std::uint64_t number, std::uint64_t pieces_left);

 private:
  void make();
  zt::OpenedOutput open(std::uint64_t number) const;

  const zt::InputFile& in_;
  const NameOf name_of_;
  std::mutex mutex_;
  std::condition_variable wanted_, made_;
  std::deque<zt::OpenedOutput> ready_;  // made, in turn from the next piece taken
  std::uint64_t next_ = 1;              // the next piece to make
  std::uint64_t wanted_up_to_ = 0;
  bool failed_ = false;  // a piece could not be made: none is made after it
  bool stopped_ = false;
  std::optional<zt::HeldSignals> held_;  // while the maker's thread runs
  std::optional<zt::os::QuietThread> thread_;
};

}  // namespace xlate
