/*
 * Starts a program with fork and execve on POSIX systems, feeds its standard input and gathers
 * both outputs through three pipes in one poll loop, then reaps it. Whatever needs memory or a
 * lookup (arguments, environment, the copy for another user, that user's ids) is made before the
 * fork. The child then only rearranges descriptors, applies folder, limits and user in that order,
 * and executes. A scratch folder is made here too, under the system's temporary folder.
 */
#include "testing/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zt::testing {

bool can_run_as_another_user() {
  return geteuid() == 0;
}

bool on_windows() {
  return false;
}

namespace {

// A program's arguments and environment, made before fork(): the child of a
// parent with other threads must not allocate until it runs the program
// (another thread may have held the allocator's lock at the fork, and the
// child would wait for it forever), so it only takes these.
class Launch {
 public:
  Launch(const std::string& path, const std::vector<std::string>& args,
         const std::map<std::string, std::string>& env)
      : path_(path) {
    args_.push_back(path);
    args_.insert(args_.end(), args.begin(), args.end());
    // A name present in env is left out of the inherited entries, so none appears twice: with A=0
    // inherited and env {A: "1"}, only A=1 is passed; with {A: ""} there is no A at all.
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const std::string name(text.substr(0, text.find('=')));
      if (!env.contains(name)) env_.emplace_back(text);
    }
    for (const auto& [name, value] : env) {
      if (!value.empty()) env_.push_back(name + "=" + value);
    }
    // Pointers are taken only once the vectors are full: a later push_back could move the strings
    // and leave them dangling. execve needs the closing null in both arrays.
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  // In the child: the signals a user's shell leaves a program (default
  // actions, nothing blocked, whatever the test runner had set), then the
  // program. Exit 127 when it cannot be run.
  [[noreturn]] void run() const {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across execve, and the parent's run() ignores SIGPIPE.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
    execve(path_.c_str(), argv_.data(), envp_.data());
    // _exit, not exit: the child must not run the parent's static destructors, which would remove
    // the runnable copies, or flush its buffered output a second time.
    _exit(127);
  }

 private:
  std::string path_;
  std::vector<std::string> args_, env_;
  std::vector<char*> argv_, envp_;
};

}  // namespace

void exec_program(const std::string& path, const std::vector<std::string>& args) {
  Launch(path, args, {}).run();
}

namespace {

// Copies of programs that another user may run even where the folders above
// the build are closed to them (a checkout under /root); removed at the end.
class RunnableCopies {
 public:
  ~RunnableCopies() {
    std::error_code ec;
    for (const auto& [program, copy] : copies_) std::filesystem::remove_all(copy.parent_path(), ec);
  }
  // Copies a program on the first request for its path and gives the same copy afterwards. mkdtemp
  // makes a folder only its owner can enter, so it is widened to 0755 along with the copy.
  std::string of(const std::string& path) {
    auto& copy = copies_[path];
    if (copy.empty()) {
      std::string dir = (std::filesystem::temp_directory_path() / "zt-prog-XXXXXX").string();
      if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp");
      copy = std::filesystem::path(dir) / std::filesystem::path(path).filename();
      std::filesystem::copy_file(path, copy);
      std::filesystem::permissions(dir, std::filesystem::perms(0755));
      std::filesystem::permissions(copy, std::filesystem::perms(0755));
    }
    return copy.string();
  }

 private:
  std::map<std::string, std::filesystem::path> copies_;
};

}  // namespace

RunResult run(const std::string& given_path, const std::vector<std::string>& args,
              std::string_view input, const std::filesystem::path& cwd, const RunOptions& options) {
  // Closed on exec: a program that another thread starts meanwhile must not
  // keep this run's pipes open.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe");
  static RunnableCopies runnable;
  const std::string path = options.user ? runnable.of(given_path) : given_path;
  std::optional<passwd> user;
  if (options.user) {
    if (!can_run_as_another_user())
      throw std::runtime_error("only root runs a program as " + *options.user +
                               ": the test must skip for an ordinary user");
    // getpwnam's record may be overwritten by a later call, so it is copied; the child uses only
    // its numeric ids.
    const passwd* pw = getpwnam(options.user->c_str());
    if (!pw) throw std::runtime_error("no user " + *options.user);
    user = *pw;
  }
  const Launch launch(path, args, options.env);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.close_stdin) {
      close(STDIN_FILENO);
    } else {
      // The duplicates made by dup2 do not carry O_CLOEXEC, so descriptors 0 to 2 survive execve
      // while the originals do not.
      dup2(in_pipe[0], STDIN_FILENO);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    if (options.close_stdout) close(STDOUT_FILENO);
    if (options.close_stderr) close(STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (options.file_size_limit) {
      // Soft and hard limit are equal, so an ordinary user's program cannot raise its own.
      rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                   static_cast<rlim_t>(*options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.process_limit) {
      rlimit limit{static_cast<rlim_t>(*options.process_limit),
                   static_cast<rlim_t>(*options.process_limit)};
      setrlimit(RLIMIT_NPROC, &limit);
    }
    // The group goes first: after setuid the process no longer has root's right to change it. Both
    // follow chdir, which thus still enters the folder with the caller's rights.
    if (user && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
    launch.run();
  }
  // While the parent held a write end, the output pipes would never report their end and the loop
  // below would wait until the timeout.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A blocking write larger than the room in the pipe could hang while the program itself waits
  // for its output to be read.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  // Writing to a program that has stopped reading then fails with EPIPE instead of killing the
  // test process. The setting is process-wide and stays after the run.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  // With nothing to send, closing at once lets the program see the end of its input.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (out_open || err_open) {
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    // Output gathered before the timeout is kept, and the exit code becomes 128 + 9 = 137.
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, in_fd >= 0 ? 3 : 2, left) < 0 && errno != EINTR) break;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP may come with bytes still unread, so only a read that returns none marks the
      // stream as ended.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    // Sends what fits and keeps the rest for later rounds: of 100000 bytes, a pipe with room for
    // 65536 leaves 34464. A failed write ends the feeding but not the run, as a program may ignore
    // its input.
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

Scratch::Scratch() {
  // mkdtemp replaces the X's in the string itself, which then holds the new folder's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "zt-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
}

}  // namespace zt::testing
