// IMTAB1 on a terminal: the opening pause takes one raw key without echo,
// Ctrl-C there ends the run, and the terminal is given back as it was.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "imtab1_run.h"
#include "testing/pty_session.h"

namespace {

using namespace imtab1::testing;

void wait_until_raw(const zt::testing::PtySession& term) {
  for (int i = 0; i < 200 && (term.settings().c_lflag & ICANON); ++i) usleep(5000);
  ASSERT_FALSE(term.settings().c_lflag & ICANON);
}

void expect_terminal_given_back(const zt::testing::PtySession& term) {
  const termios now = term.settings(), before = term.initial_settings();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
}

TEST(Imtab1Terminal, AKeyAtThePauseGoesOn) {
  Scratch s;
  s.write("T", "b \xA7\x41\r\na \xA6\x6E\r\n");
  zt::testing::PtySession term(zt::testing::program("IMTAB1"), {"T", "D"}, s.dir());
  ASSERT_TRUE(term.wait_for("Press any key to continue..."));
  wait_until_raw(term);
  EXPECT_FALSE(s.exists("_user1.dat"));  // still waiting for the key
  term.send("x");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_NE(term.output().find("Press any key to continue...\r\nReading data..."),
            std::string::npos);
  EXPECT_NE(term.output().find("_USER1.DAT has been updated!"), std::string::npos);
  EXPECT_EQ(s.read("D"),
            "a       \xA4\x7F"
            "b       \xA4\xEF");
  expect_terminal_given_back(term);
}

// Ctrl-C at the pause is the request to stop: the old dictionary and
// registry stay as they were, and nothing is left beside them.
TEST(Imtab1Terminal, CtrlCAtThePauseStopsTheRun) {
  Scratch s;
  fill(s);
  zt::testing::PtySession term(zt::testing::program("IMTAB1"), {"T", "D"}, s.dir());
  ASSERT_TRUE(term.wait_for("Press any key to continue..."));
  wait_until_raw(term);
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(), 130);
  EXPECT_TRUE(term.output().ends_with("Press any key to continue...")) << term.output();
  expect_old_files(s);
  expect_terminal_given_back(term);
}

}  // namespace
