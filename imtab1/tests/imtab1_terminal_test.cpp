// IMTAB1 on a terminal: the opening pause takes one raw key (Ctrl-C included)
// without echo, and the terminal is given back as it was.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "imtab1_run.h"
#include "testing/pty_session.h"

namespace {

using namespace imtab1::testing;

TEST(Imtab1Terminal, CtrlCAtThePauseIsAKeyAndTheRunGoesOn) {
  Scratch s;
  s.write("T", "b \xA7\x41\r\na \xA6\x6E\r\n");
  zt::testing::PtySession term(zt::testing::program("IMTAB1"), {"T", "D"}, s.dir());
  ASSERT_TRUE(term.wait_for("Press any key to continue..."));
  for (int i = 0; i < 200 && (term.settings().c_lflag & ICANON); ++i) usleep(5000);
  ASSERT_FALSE(term.settings().c_lflag & ICANON);
  EXPECT_FALSE(s.exists("_user1.dat"));  // still waiting for the key
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_NE(term.output().find("Press any key to continue...\r\nReading data..."),
            std::string::npos);
  EXPECT_NE(term.output().find("_USER1.DAT has been updated!"), std::string::npos);
  EXPECT_EQ(s.read("D"),
            "a       \xA4\x7F"
            "b       \xA4\xEF");
  const termios now = term.settings(), before = term.initial_settings();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
}

}  // namespace
