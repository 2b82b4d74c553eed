// The ending signals on POSIX: a handler that waits for the steps under way,
// runs the cleanup and ends the program by the signal's own default action.
#include "cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "cleanup_system.h"
#include "ending_signals_posix.h"
#include "held_steps.h"

namespace zt {
namespace {

void on_fatal_signal(int sig) {
  // The steps under way end first, so that none is cut in two; the ones
  // that would begin wait for the end (HeldSignals).
  wait_for_held_steps();
  run_cleanup();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void hook_ending_events() {
  // Past a file size limit a write then fails and is reported, instead of the
  // signal ending the program with its temporaries left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const auto hook = [](int sig) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // keep what the caller chose to ignore
    sigaction(sig, &action, nullptr);
  };
  for (int sig : kSentEndingSignals) hook(sig);
  hook(SIGPIPE);
}

void remove_temporary_file(const char* path) {
  unlink(path);
}

}  // namespace zt
