// The built program over an output that is already there: every way a run
// can stop before its end leaves the old file exactly as it was, and one
// that ends well leaves the whole new file under its name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/pty_session.h"
#include "testing/races.h"
#include "xlate_e2e.h"

namespace xlate {
namespace {

using namespace xlate::testing;
using zt::testing::between_steps;
namespace fs = std::filesystem;

const std::string kOld = "the old contents of the output\r\n";

TEST(XlateReplace, AnOldOutputSurvivesEveryEarlyStop) {
  struct Case {
    const char* what;
    std::string input;
    std::string answers;
    std::string out;  // after the banner and the question
    RunOptions options;
  };
  RunOptions small_disk;
  small_disk.file_size_limit = 100000;
  const Case cases[] = {
      {"no menu answer", kGb, "y\n", kMenu + "\n", {}},
      {"a ZTX ASCII document",
       "AZTX and more",
       "y\n",
       "Error: Input file is a ZTX ASCII file!\n"
       "Use old version of ZTX to open then save it as a binary file before converting.\n",
       {}},
      {"a disk that fills, entry 1", big_text(300000), "y\n1\n", kMenu + kWorking + kDiskError,
       small_disk},
      {"a disk that fills, entry 0", big_text(300000), "y\n0\n", kMenu + kWorking + kDiskError,
       small_disk},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("in.txt", c.input);
    dir.write("keep.b5", kOld);
    const auto r = xlate(dir, {"in.txt", "keep.b5"}, c.answers, c.options);
    EXPECT_EQ(r.out, kBanner + overwrite_question("keep.b5") + c.out) << c.what;
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_TRUE(dir.read("keep.b5") == kOld) << c.what;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "keep.b5"})) << c.what;
  }
}

// An input that fails to be read in the middle of the conversion: its
// message, and the old output as it was.
TEST(XlateReplace, AFailedReadKeepsTheOldOutput) {
  for (const char* entry : {"0", "1"}) {
    Scratch dir;
    const std::string text = big_text(3 << 20);  // several of the reader's blocks
    dir.write("in.txt", text);
    dir.write("keep.hz", kOld);
    RunOptions failing = between_steps();
    failing.env["ZT_FAIL_READ_AT"] = "3";  // the head, the first block, then the failure
    const auto r = xlate(dir, {"in.txt", "keep.hz"}, std::string("y\n") + entry + "\n", failing);
    EXPECT_EQ(r.out, kBanner + overwrite_question("keep.hz") + kMenu + kWorking + kNotFound)
        << entry;
    EXPECT_EQ(r.exit_code, 1) << entry;
    EXPECT_TRUE(dir.read("keep.hz") == kOld) << entry;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "keep.hz"})) << entry;
  }
}

// A new output name is made empty when XLATE opens it and stays so when the
// run stops before the conversion is done.
TEST(XlateReplace, ANewOutputStaysEmptyWhenTheRunStopsEarly) {
  RunOptions small_disk;
  small_disk.file_size_limit = 100000;
  Scratch dir;
  dir.write("in.txt", big_text(300000));
  auto r = xlate(dir, {"in.txt", "new.hz"}, "");
  EXPECT_EQ(r.out, kBanner + kMenu + "\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("new.hz"), "");
  fs::remove(dir.path("new.hz"));
  r = xlate(dir, {"in.txt", "new.hz"}, "1\n", small_disk);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kDiskError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fs::file_size(dir.path("new.hz")), 0u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "new.hz"}));
}

// Without a table: "Data file not found!", the old output as it was.
TEST(XlateReplace, AMissingTableKeepsTheOldOutput) {
  if (fs::exists(fs::path(ZT_GB2BIG_DIR) / "GB2BIG.TAB"))
    GTEST_SKIP() << "an installed GB2BIG.TAB in " << ZT_GB2BIG_DIR << " would be found";
  Scratch dir;
  fs::create_directory(dir.path("bin"));
  fs::create_directory(dir.path("work"));
  const fs::path program = dir.path("bin") / "XLATE";
  fs::copy_file(zt::testing::program("XLATE"), program);
  dir.write("work/in.txt", kGb);
  for (const char* entry : {"2", "3"}) {
    dir.write("work/keep.b5", kOld);
    const auto r = zt::testing::run(program.string(), {"in.txt", "keep.b5"},
                                    std::string("y\n") + entry + "\n", dir.path("work"));
    EXPECT_EQ(r.out, kBanner + overwrite_question("keep.b5") + kMenu + kWorking +
                         "\nData file not found!\n")
        << entry;
    EXPECT_EQ(r.exit_code, 1) << entry;
    EXPECT_EQ(dir.read("work/keep.b5"), kOld) << entry;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bin", "work"}));
  }
}

// Ctrl-C at the menu on a terminal ends the run by the signal; the old
// output is kept and nothing is left beside it.
TEST(XlateReplace, CtrlCAtTheMenuKeepsTheOldOutput) {
  Scratch dir;
  dir.write("g.txt", kGb);
  dir.write("keep.hz", kOld);
  zt::testing::PtySession session(zt::testing::program("XLATE"), {"g.txt", "keep.hz"}, dir.dir());
  ASSERT_TRUE(session.wait_for("Do you want to overwrite it?"));
  session.send("y");
  ASSERT_TRUE(session.wait_for("Enter 0, 1, 2, 3 or 4:")) << session.output();
  session.send("\x03");
  EXPECT_EQ(session.wait_exit(), 128 + SIGINT);
  EXPECT_EQ(dir.read("keep.hz"), kOld);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "keep.hz"}));
}

// An output that appears after XLATE found no file of that name, at any
// moment before it creates one, gets the overwrite question; it is never
// emptied or replaced unasked.
TEST(XlateReplace, AnOutputThatAppearsBeforeItIsCreatedGetsTheQuestion) {
  struct Case {
    std::string answers;
    std::string out;  // after the banner and the question
    int exit_code;
    std::string left;
  };
  const Case cases[] = {
      {"n\n", "", 1, kOld},
      {"", "", 1, kOld},
      {"y\n1\n", kMenu + kWorking + kEncoded, 0, kHz},
  };
  // It appears just after the look before the creation (an lstat), or just
  // after the first or the second test for a file of that name (a stat).
  for (const std::string at_stat : {"", "1", "2"}) {
    SCOPED_TRACE("appearing after stat " + at_stat);
    for (const Case& c : cases) {
      Scratch dir;
      dir.write("g.txt", kGb);
      RunOptions appear = between_steps();
      appear.env["ZT_APPEAR_NAME"] = "h.txt";
      appear.env["ZT_APPEAR_TEXT"] = kOld;
      if (!at_stat.empty()) appear.env["ZT_APPEAR_AT_STAT"] = at_stat;
      const auto r = xlate(dir, {"g.txt", "h.txt"}, c.answers, appear);
      EXPECT_EQ(r.out, kBanner + overwrite_question("h.txt") + c.out) << c.answers;
      EXPECT_EQ(r.exit_code, c.exit_code) << c.answers;
      EXPECT_EQ(dir.read("h.txt"), c.left) << c.answers;
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "h.txt"})) << c.answers;
    }
  }
}

// Killed outright at any of its calls that change a file, an overwriting run
// leaves the old output or the whole new one, never a part, and the input as
// it was; only a temporary ".NAME.XXXXXX" may be left beside them.
TEST(XlateReplace, AKillAtAnyPointLeavesTheOldOutputOrTheNewOne) {
  struct Case {
    std::string input, entry, expected;
  };
  const Case cases[] = {{kGb, "1", kHz}, {kHz, "0", kGb}};
  for (const Case& c : cases) {
    bool finished = false;
    for (int point = 1; point < 500 && !finished; ++point) {
      SCOPED_TRACE("entry " + c.entry + ", killed at call " + std::to_string(point));
      Scratch dir;
      dir.write("in.txt", c.input);
      dir.write("out.txt", kOld);
      RunOptions kill = between_steps();
      kill.env["ZT_KILL_AT"] = std::to_string(point);
      const auto r = xlate(dir, {"in.txt", "out.txt"}, "y\n" + c.entry + "\n", kill);
      finished = r.exit_code != 128 + SIGKILL;
      const auto left = dir.read("out.txt");
      EXPECT_TRUE(left == kOld || left == c.expected) << (left ? *left : "(no file)");
      EXPECT_EQ(dir.read("in.txt"), c.input);
      for (const std::string& name : dir.names()) {
        if (name != "in.txt" && name != "out.txt") {
          EXPECT_TRUE(name.starts_with(".out.txt.")) << name;
        }
      }
      if (finished) {
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(left, c.expected);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "out.txt"}));
      }
    }
    EXPECT_TRUE(finished) << "entry " << c.entry << " was never run to its end";
  }
}

// The number of fsync calls in a trace.
std::size_t syncs_in(const std::string& trace) {
  std::size_t syncs = 0;
  for (auto at = trace.find("fsync("); at != std::string::npos; at = trace.find("fsync(", at + 1))
    ++syncs;
  return syncs;
}

// A file replaced is synced before its rename and its folder after, so a
// power loss cannot bring the old one back; a new file is not synced.
TEST(XlateReplace, AReplacedOutputIsSyncedANewOneIsNot) {
  Scratch dir;
  dir.write("g.txt", kGb);
  dir.write("old.hz", kOld);
  zt::testing::RunResult r;
  const auto replaced = zt::testing::trace_files(zt::testing::program("XLATE"), {"g.txt", "old.hz"},
                                                 "y\n1\n", dir.dir(), &r);
  if (!replaced) GTEST_SKIP() << "strace cannot trace here";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("old.hz"), kHz);
  EXPECT_EQ(syncs_in(*replaced), 2u) << *replaced;
  EXPECT_TRUE(zt::testing::renames_without_folder_sync(*replaced).empty()) << *replaced;

  const auto created = zt::testing::trace_files(zt::testing::program("XLATE"), {"g.txt", "new.hz"},
                                                "1\n", dir.dir(), &r);
  ASSERT_TRUE(created);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("new.hz"), kHz);
  EXPECT_EQ(syncs_in(*created), 0u) << *created;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "new.hz", "old.hz"}));
}

// The new output takes the old one's permission bits, and a link to the
// output stays a link: the file it leads to is replaced.
TEST(XlateReplace, TheReplacedOutputKeepsItsModeAndItsLink) {
  Scratch dir;
  dir.write("g.txt", kGb);
  dir.write("target.hz", kOld);
  fs::permissions(dir.path("target.hz"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target.hz", dir.path("link.hz"));
  const auto r = xlate(dir, {"g.txt", "link.hz"}, "y\n1\n");
  EXPECT_EQ(r.out, kBanner + overwrite_question("link.hz") + kMenu + kWorking + kEncoded);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path("link.hz")));
  EXPECT_EQ(dir.read("target.hz"), kHz);
  EXPECT_EQ(fs::status(dir.path("target.hz")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "link.hz", "target.hz"}));
}

// Lines of 100 bytes: `lines` of them make `lines` / 500 pieces of 50000.
std::string lines_of_text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::string number = std::to_string(i);
    text += number + std::string(98 - number.size(), 'x') + "\r\n";
  }
  return text;
}

// An earlier cut's pieces p.1 to p.N, each "old piece K".
void earlier_cut(const Scratch& dir, int pieces) {
  for (int k = 1; k <= pieces; ++k) {
    dir.write("p." + std::to_string(k), "old piece " + std::to_string(k));
  }
}

std::string old_piece(int k) {
  return "old piece " + std::to_string(k);
}

std::string announced(int pieces) {
  std::string out;
  for (int k = 1; k <= pieces; ++k) out += "Now writing p." + std::to_string(k) + "...\n";
  return out;
}

// The README's join: the pieces 1 to `pieces`, in their order.
std::string joined(const Scratch& dir, int pieces) {
  std::string all;
  for (int k = 1; k <= pieces; ++k) all += dir.read("p." + std::to_string(k)).value_or("(none)");
  return all;
}

// A cut into a stem an earlier cut used asks once, before the first piece,
// for the first piece name that is there; a No, or no answer, keeps every file.
TEST(XlateCutOver, ACutOverAnEarlierCutAsksOnceAndNoKeepsEveryFile) {
  for (const std::string answer : {"n\n", "N\n", ""}) {
    Scratch dir;
    const std::string text = lines_of_text(1200);  // 50000, 50000, 20000
    dir.write("in.txt", text);
    earlier_cut(dir, 5);
    const auto r = xlate(dir, {"in.txt", "p.new"}, "4\n" + answer);
    EXPECT_EQ(r.out, kBanner + kMenu + kWorking + overwrite_question("p.1")) << answer;
    EXPECT_EQ(r.exit_code, 1) << answer;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(dir.read("p." + std::to_string(k)), old_piece(k));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"in.txt", "p.1", "p.2", "p.3", "p.4", "p.5", "p.new"}))
        << answer;
    EXPECT_EQ(dir.read("in.txt"), text);
  }
}

// Yes: the pieces are written over the old ones; the old ones above the last
// piece written are left, named in one line at the end, and the join of the
// pieces this cut wrote gives the input back.
TEST(XlateCutOver, ACutOverALongerCutNamesTheOldPiecesLeft) {
  struct Case {
    int earlier;       // pieces of the earlier cut
    std::string left;  // the line that names the old pieces left
  };
  const Case cases[] = {
      {5, "Old pieces p.4 to p.5 are still there.\n"},
      {4, "Old piece p.4 is still there.\n"},
      {3, ""},
      {2, ""},
  };
  for (const Case& c : cases) {
    Scratch dir;
    const std::string text = lines_of_text(1200);
    dir.write("in.txt", text);
    earlier_cut(dir, c.earlier);
    const auto r = xlate(dir, {"in.txt", "p.new"}, "4\ny\n");
    EXPECT_EQ(r.out,
              kBanner + kMenu + kWorking + overwrite_question("p.1") + "\n" + announced(3) + c.left)
        << c.earlier;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(joined(dir, 3), text) << c.earlier;
    for (int k = 4; k <= c.earlier; ++k)
      EXPECT_EQ(dir.read("p." + std::to_string(k)), old_piece(k));
    EXPECT_EQ(dir.read("p.new"), "");
    EXPECT_EQ(dir.names().size(), 2u + static_cast<std::size_t>(std::max(3, c.earlier)));
  }
}

// The question names the first name the cut could write that is there; a
// name past the most pieces the input could give asks nothing, and is named
// at the end.
TEST(XlateCutOver, TheQuestionNamesTheFirstPieceThere) {
  Scratch dir;
  const std::string text = lines_of_text(1200);  // at most 3 pieces
  dir.write("in.txt", text);
  dir.write("p.3", old_piece(3));
  dir.write("p.9", old_piece(9));
  auto r = xlate(dir, {"in.txt", "p.new"}, "4\ny\n");
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + overwrite_question("p.3") + "\n" + announced(3) +
                       "Old piece p.9 is still there.\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(joined(dir, 3), text);
  EXPECT_EQ(dir.read("p.9"), old_piece(9));

  fs::remove(dir.path("p.1"));
  fs::remove(dir.path("p.2"));
  fs::remove(dir.path("p.3"));
  r = xlate(dir, {"in.txt", "p.new"}, "y\n4\n");
  EXPECT_EQ(r.out, kBanner + overwrite_question("p.new") + kMenu + kWorking + announced(3) +
                       "Old piece p.9 is still there.\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(joined(dir, 3), text);
}

// A disk that fills in the middle of a cut over an earlier one: the piece
// being written keeps its old contents, and so does every old piece after it.
TEST(XlateCutOver, AFullDiskKeepsTheOldPieceItWasWriting) {
  Scratch dir;
  std::string text = lines_of_text(500);  // piece 1: 50000
  text += std::string(70000, 'y');        // piece 2: too big for the limit
  dir.write("in.txt", text);
  earlier_cut(dir, 4);
  RunOptions limited;
  limited.file_size_limit = 60000;
  const auto r = xlate(dir, {"in.txt", "p.new"}, "4\ny\n", limited);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + overwrite_question("p.1") + "\n" + announced(2) +
                       kPieceError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(dir.read("p.1") == text.substr(0, 50000));
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(dir.read("p." + std::to_string(k)), old_piece(k));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "p.1", "p.2", "p.3", "p.4", "p.new"}));
}

// Stopped at any point of a cut over an earlier cut (killed outright, or
// sent SIGTERM), every old piece is the old one or the whole new one. A piece
// under a new name is there whole or not at all after SIGTERM; killed
// outright, it may be left in part (like cp's new file), never an old one.
TEST(XlateCutOver, AStopAtAnyPointLeavesEachOldPieceOldOrNew) {
  const std::string text = lines_of_text(1200);
  const std::string pieces[] = {text.substr(0, 50000), text.substr(50000, 50000),
                                text.substr(100000)};
  struct Case {
    const char* setting;
    int signal;
    int earlier;  // pieces of the earlier cut
  };
  const Case cases[] = {
      {"ZT_KILL_AT", SIGKILL, 4},
      {"ZT_KILL_AT", SIGKILL, 2},
      {"ZT_TERM_AT", SIGTERM, 4},
      {"ZT_TERM_AT", SIGTERM, 2},
  };
  for (const Case& c : cases) {
    bool finished = false;
    for (int point = 1; point < 1000 && !finished; ++point) {
      SCOPED_TRACE(std::string(c.setting) + "=" + std::to_string(point) + " over " +
                   std::to_string(c.earlier) + " old pieces");
      Scratch dir;
      dir.write("in.txt", text);
      earlier_cut(dir, c.earlier);
      RunOptions stop = between_steps();
      stop.env[c.setting] = std::to_string(point);
      const auto r = xlate(dir, {"in.txt", "p.new"}, "4\ny\n", stop);
      finished = r.exit_code != 128 + c.signal;
      for (int k = 1; k <= 3; ++k) {
        const auto piece = dir.read("p." + std::to_string(k));
        if (k <= c.earlier) {
          EXPECT_TRUE(piece == old_piece(k) || piece == pieces[k - 1]) << k;
        } else if (c.signal == SIGKILL) {
          EXPECT_TRUE(!piece || pieces[k - 1].starts_with(*piece)) << k;
        } else {
          EXPECT_TRUE(!piece || piece == pieces[k - 1]) << k;
        }
      }
      if (c.earlier == 4) {
        EXPECT_EQ(dir.read("p.4"), old_piece(4));
      }
      EXPECT_TRUE(dir.read("in.txt") == text);
      for (const std::string& name : dir.names()) {
        if (name.starts_with(".")) {
          EXPECT_EQ(c.signal, SIGKILL) << name << " left";
        }
      }
      if (finished) {
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(joined(dir, 3), text);
        EXPECT_EQ(dir.names().size(), 2u + static_cast<std::size_t>(std::max(3, c.earlier)));
      }
    }
    EXPECT_TRUE(finished) << "the cut was never run to its end";
  }
}

// An output named like a piece of its own stem ("p.1" gives the pieces p.1,
// p.2, ...) is not asked about twice, and holds its piece in the end.
TEST(XlateCutOver, AnOutputNamedLikeAPieceHoldsThatPiece) {
  const std::string text = lines_of_text(1200);
  for (const bool existed : {false, true}) {
    Scratch dir;
    dir.write("in.txt", text);
    if (existed) dir.write("p.1", old_piece(1));
    const auto r = xlate(dir, {"in.txt", "p.1"}, existed ? "y\n4\n" : "4\n");
    EXPECT_EQ(r.out, kBanner + (existed ? overwrite_question("p.1") : "") + kMenu + kWorking +
                         announced(3));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(joined(dir, 3), text);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "p.1", "p.2", "p.3"}));
  }
}

}  // namespace
}  // namespace xlate
