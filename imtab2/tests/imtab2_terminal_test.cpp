// IMTAB2 on a pseudo-terminal: the banner's key and Ctrl-C at the pause.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "imtab2_run.h"
#include "testing/pty_session.h"

namespace {

using namespace imtab2::testing;

TEST(Imtab2, WaitsForTheKeyBeforeTheUsageText) {
  Scratch s;
  zt::testing::PtySession pty(zt::testing::program("IMTAB2"), {}, s.dir());
  ASSERT_TRUE(pty.wait_for("Press any key to continue..."));
  EXPECT_FALSE(pty.wait_for("USAGE", 300));
  pty.send("a");
  EXPECT_TRUE(pty.wait_for("EXAMPLE: IMTAB2 JPINYIN.B5 ZTXJP.DIC"));
  EXPECT_EQ(pty.wait_exit(), 2);
}

// Ctrl-C at the pause is the request to stop: nothing is written or replaced.
TEST(Imtab2, CtrlCAtThePauseStopsTheRun) {
  Scratch s;
  s.write("T", kTable);
  s.write("D", "old dictionary");
  s.write("_user2.dat", "OLD.DIC 80 1\r\n");
  zt::testing::PtySession pty(zt::testing::program("IMTAB2"), {"T", "D"}, s.dir());
  ASSERT_TRUE(pty.wait_for("Press any key to continue..."));
  for (int i = 0; i < 200 && (pty.settings().c_lflag & ICANON); ++i) usleep(5000);
  pty.send("\x03");
  EXPECT_EQ(pty.wait_exit(), 130);
  EXPECT_TRUE(pty.output().ends_with("Press any key to continue...")) << pty.output();
  EXPECT_EQ(s.read("D"), "old dictionary");
  EXPECT_EQ(s.read("_user2.dat"), "OLD.DIC 80 1\r\n");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user2.dat"}));
  EXPECT_EQ(pty.settings().c_lflag, pty.initial_settings().c_lflag);
}

}  // namespace
