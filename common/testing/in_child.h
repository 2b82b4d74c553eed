// Runs a function in a child process with the given standard input and
// captures its standard output and exit code, for code that ends the program.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace zt::testing {

struct ChildResult {
  int exit_code = -1;
  std::string out;
};

inline ChildResult in_child(const std::function<void()>& body, std::string_view input = {}) {
  std::fflush(stdout);
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    body();
    std::exit(0);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // Small inputs fit the pipe, so writing first cannot block.
  if (!input.empty() && write(in_pipe[1], input.data(), input.size()) < 0) input = {};
  close(in_pipe[1]);
  ChildResult result;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buf, sizeof buf)) > 0)
    result.out.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace zt::testing
