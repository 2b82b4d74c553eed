/*
 * Starts a program as the leader of a new session on its own pseudo-terminal and talks to it
 * through the master end. What the program writes gathers in output_ only while wait_for or
 * wait_exit runs, since both read through pump.
 */
#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "testing/run_program.h"

namespace zt::testing {

PtySession::PtySession(const std::string& path, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty");
  tcgetattr(slave_, &initial_);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // TIOCSCTTY works only for a session leader without a terminal, so setsid comes first. Without
    // a controlling terminal, a Ctrl-C sent as a byte would raise no signal.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    close(slave_);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    exec_program(path, args);
  }
  pid_ = pid;
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

void PtySession::pump(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
}

bool PtySession::wait_for(std::string_view text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // output_ is never cleared, so text that came during an earlier wait is found at once.
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pump(static_cast<int>(left.count()));
  }
  return true;
}

int PtySession::wait_exit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    // Reading meanwhile keeps a program that still prints from blocking on a full terminal buffer
    // and never ending.
    pump(20);
  }
  // The process has been reaped and its id may be given out again; -1 keeps signal and the
  // destructor from reaching another process.
  pid_ = -1;
  pump(0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

termios PtySession::settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace zt::testing
