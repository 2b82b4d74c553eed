// Cutting a large file into numbered pieces of less than 65535 bytes: a piece
// ends after a line feed once it holds 50000 bytes, and in any case once it
// holds 65000; a two-byte character (a byte of 0x7F or more and the byte after
// it) is never split. The bytes are copied unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files.h"

namespace xlate {

inline constexpr std::uint64_t kPieceSoftLimit = 50000;
inline constexpr std::uint64_t kPieceHardLimit = 65000;

// Finds where pieces end in a stream of bytes given in parts of any size.
class PieceCutter {
 public:
  // Other limits than the program's serve the tests.
  explicit PieceCutter(std::uint64_t soft_limit = kPieceSoftLimit,
                       std::uint64_t hard_limit = kPieceHardLimit)
      : soft_(soft_limit), hard_(hard_limit) {}
  struct Step {
    std::size_t taken;  // bytes of the part that belong to the current piece
    bool piece_full;    // the current piece ends after them
  };
  // Looks at the part from its first byte; call again with the rest of the
  // part (after `taken` bytes) while a piece ended.
  Step next(std::span<const unsigned char> part);

 private:
  std::uint64_t soft_;
  std::uint64_t hard_;
  std::uint64_t y_ = 0;         // bytes in the current piece
  bool pending_trail_ = false;  // the part ended after the first byte of a character
};

// The output name without its extension: cut at the last "." of the last
// path component ("a.b.c" gives "a.b"; "dir.x/lett" stays whole).
std::string piece_stem(const std::string& output_name);
// "stem.N", N in decimal from 1.
std::string piece_name(const std::string& stem, std::uint64_t number);

// The number N of a name "stem.N" as piece_name() writes it, else nullopt.
std::optional<std::uint64_t> piece_number(const std::string& stem, const std::string& name);

// The most pieces that cutting an input of input_size bytes may write: every
// piece but the last holds at least kPieceSoftLimit bytes.
std::uint64_t most_pieces(std::uint64_t input_size);

inline constexpr std::uint64_t kNoLastPiece = UINT64_MAX;

// The numbers from `first` to `last` (both included) of the pieces of the
// stem that are there now, in order. Where the folder cannot be listed each
// name is looked at in turn, up to the first one missing when last is
// kNoLastPiece.
std::vector<std::uint64_t> pieces_there(const std::string& stem, std::uint64_t first,
                                        std::uint64_t last);

// True when one of the pieces that cutting an input of input_size bytes may
// write would be the input file itself (another name of it included).
bool piece_hits_input(const std::string& stem, const std::string& input_path,
                      std::uint64_t input_size);

enum class CutResult {
  Done,
  PieceFailed,   // a piece could not be created or written: "Can not write file!"
  PieceIsInput,  // a piece's name led to the input when it was to be made (it is left alone)
  ReadFailed,    // the input could not be read
};

// Menu entry 4: copies the input from its current position into the pieces,
// reporting the name of each as soon as it has been started. A piece over an
// old file is written beside it and renamed over it when complete, so the old
// file stays whole until then; a new name is written in place and removed if
// the cut stops (or a signal ends the program) before the piece is complete.
// Each is compared with the open input: a name that has come to lead to the
// input since piece_hits_input() looked stops the cut there.
CutResult cut_file(zt::InputFile& in, const std::string& stem,
                   const std::function<void(const std::string& piece)>& piece_created);

}  // namespace xlate
