// XLATE on a terminal: the overwrite question takes one key, without Enter
// and without echo, and the terminal is left as it was.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace xlate
