/*
 * Gives tests a hold on a program while it changes files: settings that preload a library into it,
 * a trace of its file calls, a lock on its folder, and a run stuck on its own output. The text
 * from trace_files goes to renames_without_folder_sync, which replays it line by line. A
 * StalledRun is started, wait_for_names polls the folder until the run has got far enough, the
 * test makes its change, and finish lets the run go on. FolderLockHolder and StalledRun own what
 * they open and give it up in their destructors.
 */
#include "testing/races.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace zt::testing {

RunOptions between_steps() {
  RunOptions options;
  options.env["LD_PRELOAD"] = ZT_BETWEEN_STEPS_LIBRARY;
  // The sanitizers' runtime would otherwise insist on being loaded first.
  options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return options;
}

std::optional<std::string> trace_files(const std::string& path,
                                       const std::vector<std::string>& args, std::string_view input,
                                       const std::filesystem::path& cwd, RunResult* result) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) return std::nullopt;
  std::string log = (std::filesystem::temp_directory_path() / "zt-trace-XXXXXX").string();
  // mkstemp writes the final name into log itself; only the name is needed, since strace opens the
  // file again.
  const int fd = mkstemp(log.data());
  if (fd < 0) return std::nullopt;
  close(fd);
  // With -f child processes are traced too. Whatever follows path goes to the program, so args
  // must come last.
  std::vector<std::string> traced = {
      "-f", "-o", log, "-e", "trace=open,openat,close,fsync,fdatasync,rename,renameat,renameat2",
      path};
  traced.insert(traced.end(), args.begin(), args.end());
  RunOptions options;
  // The leak checker of a sanitizer build refuses to run under a tracer.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  const RunResult r = run(strace, traced, input, cwd, options);
  if (result) *result = r;
  std::ifstream in(log);
  std::ostringstream all;
  all << in.rdbuf();
  std::filesystem::remove(log);
  // strace that may not trace here (no ptrace) says so and runs nothing.
  if (all.str().empty()) return std::nullopt;
  return all.str();
}

namespace {

// One line of the trace: "PID name(arguments) = result".
struct Call {
  std::string name, arguments, result;
};

// In the example below the name is "fsync", the arguments "4" and the result "0". Lines of another
// form, such as strace's exit notes, give nullopt.
std::optional<Call> parse_call(const std::string& line) {
  // strace pads a short process id and the result to a column:
  // "5778  fsync(4)      = 0".
  const auto pid_end = line.find(' ');
  const auto name = pid_end == std::string::npos ? pid_end : line.find_first_not_of(' ', pid_end);
  const auto open = line.find('(');
  const auto equals = line.rfind(" = ");
  if (name == std::string::npos || open == std::string::npos || equals == std::string::npos ||
      open < name || equals < open)
    return std::nullopt;
  // Searching back from the equals sign skips parentheses in an error text, as in "= -1 ENOENT (No
  // such file or directory)", whose result is then cut to "-1".
  const auto close = line.rfind(')', equals);
  if (close == std::string::npos || close < open) return std::nullopt;
  Call call;
  call.name = line.substr(name, open - name);
  call.arguments = line.substr(open + 1, close - open - 1);
  call.result = line.substr(equals + 3);
  call.result = call.result.substr(0, call.result.find(' '));
  return call;
}

// The last quoted name among the arguments.
std::string last_name(const std::string& arguments) {
  const auto close = arguments.rfind('"');
  if (close == std::string::npos || close == 0) return {};
  const auto open = arguments.rfind('"', close - 1);
  return open == std::string::npos ? std::string() : arguments.substr(open + 1, close - open - 1);
}

}  // namespace

// A folder sync clears the whole list, so what is returned was renamed after the last one: rename
// to A, sync, rename to B gives {B}.
std::vector<std::string> renames_without_folder_sync(const std::string& trace) {
  std::set<std::string> open_folders;  // descriptors of folders, as strace shows them
  std::vector<std::string> waiting;    // renamed, not yet followed by a folder sync
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const auto call = parse_call(line);
    if (!call) continue;
    if (call->name == "open" || call->name == "openat") {
      if (call->arguments.find("O_DIRECTORY") != std::string::npos && call->result != "-1")
        open_folders.insert(call->result);
    } else if (call->result != "0") {
      // An open returns a descriptor, so it is handled above; the other calls count only when they
      // succeeded with 0.
      continue;
    } else if (call->name == "close") {
      // The number may next be given to a plain file, whose fsync must not pass for a folder's.
      open_folders.erase(call->arguments);
    } else if (call->name == "fsync" || call->name == "fdatasync") {
      if (open_folders.count(call->arguments)) waiting.clear();
    } else if (call->name.starts_with("rename")) {
      waiting.push_back(last_name(call->arguments));
    }
  }
  return waiting;
}

FolderLockHolder::FolderLockHolder(const std::filesystem::path& folder) {
  // A flock lasts while any copy of the descriptor is open, so a program started meanwhile must
  // not inherit it.
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) release();
}

FolderLockHolder::~FolderLockHolder() {
  release();
}

void FolderLockHolder::release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

StalledRun::StalledRun(const std::string& path, const std::vector<std::string>& args,
                       std::string_view input, const std::filesystem::path& cwd) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  // With so small a pipe the program blocks in write once about 4096 bytes lie unread.
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    exec_program(path, args);
  }
  close(in[0]);
  // While the parent held this end, the read in finish would never see the end of the output.
  close(out[1]);
  // Small inputs fit the pipe, so writing first cannot block.
  if (pid_ > 0 && !input.empty() && write(in[1], input.data(), input.size()) < 0) input = {};
  close(in[1]);
  out_ = out[0];
}

StalledRun::~StalledRun() {
  if (pid_ > 0) finish();
}

// The output is drained before waitpid, as a program blocked on a full pipe would never end. Death
// by SIGTERM (15) gives 143.
RunResult StalledRun::finish() {
  RunResult result;
  char buf[65536];
  ssize_t n;
  while (out_ >= 0 && (n = read(out_, buf, sizeof buf)) > 0)
    result.out.append(buf, static_cast<std::size_t>(n));
  if (out_ >= 0) close(out_);
  out_ = -1;
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return result;
}

// Polls for at least 5 seconds (500 times 10 ms) for exactly count names; a number that passes
// between two polls is missed.
bool wait_for_names(const Scratch& s, std::size_t count) {
  for (int i = 0; i < 500; ++i) {
    if (s.names().size() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace zt::testing
