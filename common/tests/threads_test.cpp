#include "os/threads.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace zt::os {
namespace {

// The mask of the calling thread, and whether it holds each ending signal.
bool blocks_ending_signals() {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) {
    if (sigismember(&mask, s) != 1) return false;
  }
  return true;
}

// The work runs on its thread with every signal blocked, the caller's own
// mask is as it was, and the thread is joined when it goes: its results are
// there to read at once.
TEST(QuietThread, RunsItsWorkWithSignalsBlockedAndIsJoined) {
  ASSERT_FALSE(blocks_ending_signals());
  bool ran = false;
  bool blocked = false;
  {
    const QuietThread thread([&] {
      blocked = blocks_ending_signals();
      ran = true;
    });
    ASSERT_TRUE(thread.started());
    EXPECT_FALSE(blocks_ending_signals());
  }
  EXPECT_TRUE(ran);
  EXPECT_TRUE(blocked);
}

// The processors given are the thread's to run on, one kept or several; and
// the first set comes back.
TEST(Processors, AThreadKeepsToThoseItIsGiven) {
  const std::vector<int> before = allowed_processors();
  if (before.empty()) GTEST_SKIP() << "this system does not say which processors a thread has";
  EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
  EXPECT_NE(std::find(before.begin(), before.end(), current_processor()), before.end());
  const int last = before.back();
  ASSERT_TRUE(stay_on(last));
  EXPECT_EQ(allowed_processors(), std::vector<int>{last});
  EXPECT_EQ(current_processor(), last);
  ASSERT_TRUE(run_on(before));
  EXPECT_EQ(allowed_processors(), before);
}

}  // namespace
}  // namespace zt::os
