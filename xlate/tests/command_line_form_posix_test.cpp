// XLATE's command-line form against a POSIX system's own parts: the system's
// iconv, a signal sent in the middle of a run, an old output's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "xlate_e2e.h"

namespace xlate {
namespace {

using testing::by_menu;
using testing::gb_text;
using testing::xlate;
using zt::testing::RunResult;
using zt::testing::Scratch;

TEST(CommandLineForm, GbAndBig5ThroughUtf8MatchTheSystemsIconv) {
  Scratch dir;
  const std::string gb = gb_text();
  dir.write("in.gb", gb);
  RunResult r = xlate(dir, {"-q", "--from", "gb", "--to", "utf-8", "in.gb", "in.utf8"}, "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const RunResult iconv =
      zt::testing::run("/usr/bin/iconv", {"-f", "GB2312", "-t", "UTF-8", "in.gb"}, "", dir.dir());
  ASSERT_EQ(iconv.exit_code, 0) << iconv.err;
  EXPECT_EQ(dir.read("in.utf8"), iconv.out);
  r = xlate(dir, {"--from", "utf-8", "--to", "gb", "-q"}, iconv.out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, gb);
  // Traditional text: UTF-8 to BIG5 and back.
  const std::string big5 = by_menu(dir, gb, 2);
  const RunResult big5_utf8 =
      zt::testing::run("/usr/bin/iconv", {"-f", "BIG5", "-t", "UTF-8"}, big5, dir.dir());
  ASSERT_EQ(big5_utf8.exit_code, 0) << big5_utf8.err;
  r = xlate(dir, {"--from", "big5", "--to", "utf-8", "-q"}, big5);
  EXPECT_EQ(r.out, big5_utf8.out);
  r = xlate(dir, {"--from", "utf-8", "--to", "big5", "-q"}, big5_utf8.out);
  EXPECT_EQ(r.out, big5);
}

// A run ended by a signal while it reads a pipe leaves no new output, and an
// old one as it was.
TEST(CommandLineForm, ASignalLeavesNoOutput) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "an old output" : "a new output");
    Scratch dir;
    if (old) dir.write("out", "old");
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(in[0], 0);
      close(in[0]);
      close(in[1]);
      if (chdir(dir.dir().c_str()) != 0) _exit(127);
      zt::testing::exec_program(zt::testing::program("XLATE"),
                                {"--from", "gb", "--to", "utf-8", "-", "out"});
    }
    close(in[0]);
    ASSERT_EQ(write(in[1], "\xB0\xA1\n", 3), 3);  // and the pipe stays open
    // The program waits for more input once its output is open.
    const std::size_t names = old ? 2 : 1;
    for (int i = 0; i < 1000 && dir.names().size() < names; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(dir.names().size(), names);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(in[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    if (old) {
      EXPECT_EQ(dir.names(), std::vector<std::string>{"out"});
      EXPECT_EQ(dir.read("out"), "old");
    } else {
      EXPECT_TRUE(dir.names().empty());
    }
  }
}

TEST(CommandLineForm, AnExistingOutputIsReplacedKeepingItsMode) {
  Scratch dir;
  dir.write("in", "abc\n");
  dir.write("out", "old contents, longer than the new\n");
  ASSERT_EQ(chmod(dir.path("out").c_str(), 0640), 0);
  const RunResult r = xlate(dir, {"-q", "--from", "gb", "--to", "hz", "in", "out"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("out"), "abc\n");
  struct stat st {};
  ASSERT_EQ(stat(dir.path("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in", "out"}));  // no temporary left
}

}  // namespace
}  // namespace xlate
