/*
 * Checks how an input is cut into numbered pieces, first in memory and then on disk. The size
 * tests feed the cutter an input in parts and collect what it takes into strings, so both the
 * piece sizes and the joined bytes can be compared. The naming tests turn an output path into a
 * stem and add the piece number. The last test fills the cleanup's table, runs the real cut on a
 * scratch directory and looks at what is left there.
 */
#include "file_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleanup.h"
#include "coder_helpers.h"
#include "files.h"
#include "testing/run_program.h"

namespace xlate {
namespace {

using testing::bytes_of;
using testing::times;

// The pieces the cutter makes of an input given in parts of `part` bytes. A
// piece that ends opens the next one at once, as the program does.
std::vector<std::string> cut(const std::string& input, std::size_t part) {
  // Starting with one piece makes an empty input give one empty piece, since the loop below then
  // never runs.
  std::vector<std::string> pieces(1);
  PieceCutter cutter;
  for (std::size_t at = 0; at < input.size(); at += part) {
    auto rest = bytes_of(input, at, std::min(part, input.size() - at));
    // One part can span a piece end: the cutter takes bytes only up to it, and the rest goes to
    // the next piece.
    while (!rest.empty()) {
      const auto step = cutter.next(rest);
      pieces.back().append(reinterpret_cast<const char*>(rest.data()), step.taken);
      rest = rest.subspan(step.taken);
      if (step.piece_full) pieces.emplace_back();
    }
  }
  return pieces;
}

TEST(FileCutter, PieceSizes) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::size_t> sizes;
  };
  const std::string line = times("x", 98) + "\r\n";
  // A piece ends at a line feed once it holds 50000 bytes, or at 65000 without one, but never
  // inside a character. With 64999 letters, the lead byte is byte 65000, so its second byte is
  // taken too and the piece has 65001. An input that ends exactly with a full piece leaves an
  // empty last one, as 130000 letters do.
  const Case cases[] = {
      {"empty input, one empty piece", "", {0}},
      {"lines of 100 bytes", times(line, 600), {50000, 10000}},
      {"no line feed", times("x", 130000), {65000, 65000, 0}},
      {"character across the hard limit", times("x", 64999) + "\xB0\xA1" + "yz", {65001, 2}},
      {"character up to the hard limit", times("x", 64998) + "\xB0\xA1" + "yz", {65000, 2}},
      {"line feed before the soft limit", times("x", 49998) + "\n" + "yz", {50001}},
      {"line feed at the soft limit", times("x", 49999) + "\n" + "yz", {50000, 2}},
      {"second byte of a character is no line feed", times("x", 49998) + "\xB0\n" + "yz", {50002}},
      {"last byte a lead byte", "x\xB0", {2}},
      {"characters throughout", times("\xB0\xA1", 40000), {65000, 15000}},
      {"characters throughout after one letter", "x" + times("\xB0\xA1", 40000), {65001, 15000}},
  };
  for (const Case& c : cases) {
    // Parts of 1 byte split every two-byte character, the odd 4093 splits some, and 1 << 18
    // exceeds every input here, which then arrives whole.
    for (const std::size_t part : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 18}) {
      const auto pieces = cut(c.input, part);
      std::vector<std::size_t> sizes;
      std::string joined;
      for (const auto& p : pieces) {
        sizes.push_back(p.size());
        joined += p;
      }
      EXPECT_EQ(sizes, c.sizes) << c.what << ", parts of " << part;
      EXPECT_EQ(joined, c.input) << c.what << ", parts of " << part;
    }
  }
}

TEST(FileCutter, PieceNames) {
  struct Case {
    std::string output;
    std::string first_piece;
  };
  // Only a dot after the last slash starts an extension, and a percent sign in a name is plain
  // text.
  const Case cases[] = {
      {"lett.new", "lett.1"},
      {"lett", "lett.1"},
      {"a.b.c", "a.b.1"},
      {"dir.x/lett", "dir.x/lett.1"},
      {"dir.x/lett.new", "dir.x/lett.1"},
      {"./lett", "./lett.1"},
      {"%s%d.new", "%s%d.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(piece_name(piece_stem(c.output), 1), c.first_piece) << c.output;
  }
  // This number does not fit in 32 bits.
  EXPECT_EQ(piece_name("lett", 12345678901ULL), "lett.12345678901");
}

// With the cleanup's table full a piece cannot be registered for removal at
// a signal: it is not made, new or over an old piece, and the cut stops as at
// a piece it cannot write.
TEST(FileCutter, APieceThatCannotBeRegisteredIsNotMade) {
  for (const bool old_piece : {false, true}) {
    SCOPED_TRACE(old_piece ? "over an old piece" : "a new piece");
    const zt::testing::Scratch dir;
    dir.write("in.txt", std::string(120000, 'x'));
    std::vector<std::string> names = {"in.txt"};
    if (old_piece) {
      dir.write("lett.1", "old piece");
      names.emplace_back("lett.1");
    }
    auto in = zt::InputFile::open(dir.path("in.txt").string(), zt::InputFile::Access::Seekable);
    ASSERT_TRUE(in);
    // Names that are never made, so the cleanup has nothing of theirs to remove.
    std::vector<int> taken;
    const std::string never_made = dir.path("never.made").string();
    for (int slot; (slot = zt::register_temporary(never_made.c_str())) >= 0;) {
      taken.push_back(slot);
    }
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(zt::kTemporarySlots));
    std::vector<std::string> created;
    const CutResult result = cut_file(*in, dir.path("lett").string(),
                                      [&](const std::string& piece) { created.push_back(piece); });
    // The slots are given back before the next round, which has to fill the whole table again.
    for (const int slot : taken) zt::release_temporary(slot);
    EXPECT_EQ(result, CutResult::PieceFailed);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(dir.names(), names);
    if (old_piece) {
      // The old piece must keep its contents, so registration has to fail before the file is
      // truncated.
      EXPECT_EQ(dir.read("lett.1"), "old piece");
    }
  }
}

}  // namespace
}  // namespace xlate
