// Runs a program on a pseudo-terminal, for tests of raw keys and of what a
// program leaves on the terminal.
#pragma once

#include <termios.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zt::testing {

class PtySession {
 public:
  PtySession(const std::string& path, const std::vector<std::string>& args,
             const std::filesystem::path& cwd);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(std::string_view bytes);
  // Sends a signal to the program.
  void signal(int sig);
  // Reads until the output so far contains text; false on timeout or end.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Everything the program has written so far.
  const std::string& output() const { return output_; }
  // Waits for the program to end and returns its exit code (128 + signal).
  int wait_exit(int timeout_ms = 5000);
  // The terminal's settings as the program has left them.
  termios settings() const;
  // The settings the terminal had before the program started.
  const termios& initial_settings() const { return initial_; }

 private:
  void pump(int timeout_ms);
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the end
  int pid_ = -1;
  std::string output_;
  termios initial_{};
};

}  // namespace zt::testing
