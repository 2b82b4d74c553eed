// Runs a built program the way a user does: in a folder, with arguments and
// standard input, capturing what it prints and its exit code.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native_path.h"

namespace zt::testing {

// The limits and the other user are POSIX calls: a run that asks for them on
// Windows fails the test (the test skips there first).
struct RunOptions {
  std::map<std::string, std::string> env;  // set (or, with an empty value, unset)
  std::optional<std::string> user;         // run a copy of the program as this user ("nobody")
  std::optional<long> file_size_limit;     // bytes, as "ulimit -f" gives
  std::optional<long> process_limit;       // processes and threads of the user, as "ulimit -u"
  bool close_stdin = false;                // no standard input at all ("<&-")
  bool close_stdout = false;               // no standard output (">&-")
  bool close_stderr = false;               // no standard error ("2>&-")
  int timeout_seconds = 60;
};

struct RunResult {
  int exit_code = -1;  // 128 + signal when killed by a signal
  std::string out;     // standard output
  std::string err;     // standard error
};

// True when this process may start a program as another user (RunOptions::
// user), as root may; never on Windows. A test that needs it skips for an
// ordinary user and on Windows:
//   if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root ...";
bool can_run_as_another_user();

// True on Windows, where names are UTF-16 and compared without case, and a
// test that needs POSIX names (raw bytes, symbolic links, case) or a POSIX
// tool skips with its reason:
//   if (zt::testing::on_windows()) GTEST_SKIP() << "Windows names ...";
bool on_windows();

// The path of a built program of the suite (build/bin/NAME, NAME.exe on
// Windows).
std::string program(std::string_view name);

// In a forked child: gives the program the signals a user's shell leaves it
// (default actions, nothing blocked, whatever the test runner had set), then
// runs it. Never returns (exit 127 when the program cannot be run). It
// allocates, so the parent must have no other thread; run() may be called
// from several threads at once. POSIX systems only: a test that forks does not
// run on Windows.
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& args);

RunResult run(const std::string& path, const std::vector<std::string>& args, std::string_view input,
              const std::filesystem::path& cwd, const RunOptions& options = {});

// A new empty folder, removed with everything in it at the end of the test.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(std::string_view name) const {
    return dir_ / zt::native_path(std::string(name));
  }
  void write(std::string_view name, std::string_view bytes) const;
  // nullopt when there is no such file.
  std::optional<std::string> read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names in the folder, sorted.
  std::vector<std::string> names() const;
  // Opens the folder to every user, for runs as another user.
  void open_to_all() const;

 private:
  std::filesystem::path dir_;
};

}  // namespace zt::testing
