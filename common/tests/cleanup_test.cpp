#include "cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "ending_signals.h"
#include "testing/in_child.h"
#include "testing/run_program.h"

namespace {

using zt::testing::Scratch;

// An ending signal that another thread takes while this one is inside a step
// that holds signals: the step is not cut in two. Its file is removed when
// the step registered it, and kept when the step put it in place.
TEST(HeldSignals, AnotherThreadsSignalWaitsForTheStep) {
  enum class Step { MakeAndRegister, PutInPlaceAndRelease };
  for (const Step step : {Step::MakeAndRegister, Step::PutInPlaceAndRelease}) {
    SCOPED_TRACE(step == Step::MakeAndRegister ? "made and registered" : "put in place");
    Scratch s;
    const std::string temporary = s.path(".T.DIC.abcdef").string();
    const std::string target = s.path("T.DIC").string();
    const auto result = zt::testing::in_child([&] {
      zt::install_cleanup_hooks();
      // As a program with a helper thread: this one lets the ending signals
      // in, the main one keeps them out for the whole run.
      const zt::HeldSignals main_keeps_out(zt::HeldSignals::Which::SentEnding);
      std::thread taker([] {
        zt::take_sent_ending_signals();
        for (;;) pause();
      });
      taker.detach();
      int slot = -1;
      if (step == Step::PutInPlaceAndRelease) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 || close(fd) != 0) std::_Exit(3);
        slot = zt::register_temporary(temporary.c_str());
      }
      {
        const zt::HeldSignals held;
        if (step == Step::MakeAndRegister) {
          const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
          if (fd < 0 || close(fd) != 0) std::_Exit(3);
        }
        kill(getpid(), SIGTERM);
        // Long enough for the other thread to take it at once if it may.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (step == Step::MakeAndRegister) {
          slot = zt::register_temporary(temporary.c_str());
        } else {
          if (std::rename(temporary.c_str(), target.c_str()) != 0) std::_Exit(4);
          zt::release_temporary(slot);
        }
      }
      // The signal ends the program long before this.
      std::this_thread::sleep_for(std::chrono::seconds(10));
    });
    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    EXPECT_FALSE(s.exists(".T.DIC.abcdef"));
    EXPECT_EQ(s.exists("T.DIC"), step == Step::PutInPlaceAndRelease);
  }
}

}  // namespace
