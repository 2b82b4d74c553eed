// XLATE on a terminal: the overwrite question takes one key, without Enter
// and without echo, and the terminal is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/pty_session.h"
#include "xlate_e2e.h"

namespace xlate {
namespace {

using namespace xlate::testing;

TEST(XlateTerminal, OverwriteQuestionTakesOneKey) {
  struct Case {
    std::string key;
    bool overwritten;
  };
  const Case cases[] = {{"y", true}, {"\x1b", true}, {"\r", true}, {"n", false}, {"N", false}};
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt",
              "A\xB0\xA1"
              "B");
    dir.write("h.txt", "old text");
    zt::testing::PtySession session(zt::testing::program("XLATE"), {"g.txt", "h.txt"}, dir.dir());
    ASSERT_TRUE(session.wait_for("Do you want to overwrite it?"));
    session.send(c.key);
    if (c.overwritten) {
      ASSERT_TRUE(session.wait_for("Enter 0, 1, 2, 3 or 4:")) << session.output();
      session.send("1\r");
      ASSERT_TRUE(session.wait_for("File has been converted!")) << session.output();
    }
    EXPECT_EQ(session.wait_exit(), c.overwritten ? 0 : 1);
    EXPECT_EQ(dir.read("h.txt"), c.overwritten ? "A~{0!~}B" : "old text");
    // The key is not echoed: what follows the question is the menu's line end.
    const std::string& shown = session.output();
    const std::size_t asked = shown.find("overwrite it?") + 13;
    EXPECT_EQ(shown.substr(asked, 2), c.overwritten ? "\r\n" : "") << shown.substr(asked, 20);
    const termios left = session.settings();
    EXPECT_EQ(left.c_lflag, session.initial_settings().c_lflag);
  }
}

// Ctrl-C at the overwrite question is the request to stop, never a yes:
// asked for the output or, before a cut, for a piece that is there, every
// file keeps its contents, the terminal is given back, exit code 130.
TEST(XlateTerminal, CtrlCAtTheOverwriteQuestionStops) {
  struct Case {
    std::string output, menu_answer;  // no menu answer: asked before the menu
    std::vector<std::string> names;
  };
  const Case cases[] = {{"h.txt", "", {"g.txt", "h.txt"}},
                        {"p.new", "4\r", {"g.txt", "h.txt", "p.1", "p.new"}}};
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", "A");
    dir.write("h.txt", "old text");
    if (!c.menu_answer.empty()) dir.write("p.1", "old piece");
    zt::testing::PtySession session(zt::testing::program("XLATE"), {"g.txt", c.output}, dir.dir());
    if (!c.menu_answer.empty()) {
      ASSERT_TRUE(session.wait_for("Enter 0, 1, 2, 3 or 4:")) << session.output();
      session.send(c.menu_answer);
    }
    ASSERT_TRUE(session.wait_for("Do you want to overwrite it?")) << session.output();
    session.send("\x03");
    EXPECT_EQ(session.wait_exit(), 130) << c.output;
    EXPECT_TRUE(session.output().ends_with("overwrite it?")) << session.output();
    EXPECT_EQ(dir.read("h.txt"), "old text");
    if (!c.menu_answer.empty()) {
      EXPECT_EQ(dir.read("p.1"), "old piece");
      EXPECT_EQ(dir.read("p.new"), "");  // a new output name is made empty when opened
    }
    EXPECT_EQ(dir.names(), c.names) << c.output;
    EXPECT_EQ(session.settings().c_lflag, session.initial_settings().c_lflag);
  }
}

// The output name is switched to another name of the input while the overwrite
// question waits: the open files are compared before the output is emptied,
// and the switch is taken as identical names (the error, then the prompts).
TEST(XlateTerminal, AnOutputNameSwitchedToTheInputDuringTheQuestionIsRefused) {
  const std::string text =
      "A\xB0\xA1"
      "B";
  for (const bool symbolic : {true, false}) {
    Scratch dir;
    dir.write("g.txt", text);
    dir.write("h.txt", "old text");
    zt::testing::PtySession session(zt::testing::program("XLATE"), {"g.txt", "h.txt"}, dir.dir());
    ASSERT_TRUE(session.wait_for("Do you want to overwrite it?"));
    std::filesystem::remove(dir.path("h.txt"));
    if (symbolic) {
      std::filesystem::create_symlink("g.txt", dir.path("h.txt"));
    } else {
      std::filesystem::create_hard_link(dir.path("g.txt"), dir.path("h.txt"));
    }
    session.send("y");
    ASSERT_TRUE(session.wait_for(
        "overwrite it?Error: Output filename must be different from input filename!\r\n\r\n"
        "Enter input filename (ZTX, HZ, BIG5 or GB file):\r\n"))
        << session.output();
    session.send("g.txt\r");
    ASSERT_TRUE(session.wait_for("Enter output filename to be saved as:\r\n")) << session.output();
    session.send("new.txt\r");
    ASSERT_TRUE(session.wait_for("Enter 0, 1, 2, 3 or 4:")) << session.output();
    session.send("1\r");
    ASSERT_TRUE(session.wait_for("File has been converted!")) << session.output();
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(dir.read("g.txt"), text) << (symbolic ? "symbolic link" : "hard link");
    EXPECT_EQ(dir.read("h.txt"), text);
    EXPECT_EQ(dir.read("new.txt"), "A~{0!~}B");
  }
}

}  // namespace
}  // namespace xlate
