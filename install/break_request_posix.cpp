#include "break_request.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "cleanup.h"
#include "exit_codes.h"
#include "program_end.h"

namespace install {
namespace {

// Made before the hook is set, so the handler only calls async-signal-safe
// functions: write, nanosleep, the cleanup (unlink, tcsetattr) and _exit.
char break_bytes[256];
std::size_t break_length = 0;

constexpr long kToneNs = 200L * 1000 * 1000;

void c_break(int) {
  const char* p = break_bytes;
  std::size_t left = break_length;
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The tone (the bell is in the bytes on a terminal) lasts 200 ms.
  timespec tone{0, kToneNs};
  while (nanosleep(&tone, &tone) != 0 && errno == EINTR) {
  }
  zt::run_cleanup();  // temporaries removed, the terminal's settings back
  _exit(zt::kExitBreak);
}

}  // namespace

void hook_break_request(OutputMode mode) {
  const std::string bytes = break_output(mode);
  break_length = std::min(bytes.size(), sizeof break_bytes);
  std::memcpy(break_bytes, bytes.data(), break_length);
  zt::install_cleanup_hooks();
  // Ctrl-C at a pause, read as a raw key, is the same request.
  zt::set_stop_handler([] { c_break(SIGINT); });
  struct sigaction old {};
  sigaction(SIGINT, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;  // started with breaks ignored: keep it so
  struct sigaction action {};
  action.sa_handler = c_break;
  sigfillset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace install
