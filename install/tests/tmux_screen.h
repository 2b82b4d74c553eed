// A program run in a tmux terminal of a given size: keys typed with
// send-keys, the screen read back with its colours (capture-pane -e).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace install::testing {

// A colour as the terminal shows it: ANSI 0..15, or -1 for its own colour.
struct TermCell {
  std::string ch = " ";  // one character, UTF-8
  int fg = -1;
  int bg = -1;
};

class TermScreen {
 public:
  std::vector<std::vector<TermCell>> rows;  // rows[r - 1][c - 1], 1-based in the accessors
  const TermCell& at(int column, int row) const;
  // The characters of a row from a column on.
  std::string text(int row, int column, int length) const;
  // The whole row, trailing blanks removed.
  std::string line(int row) const;
  // Every row's line, joined by '\n'.
  std::string all() const;
};

// Turns capture-pane -e output into cells.
TermScreen parse_capture(const std::string& capture, int columns, int rows);

class TmuxRun {
 public:
  // Runs `program` in dir, in a columns by rows terminal, with env set. The
  // program's exit code goes to the file "rc" and the terminal settings
  // before and after it to "stty.before" and "stty.after".
  TmuxRun(const std::filesystem::path& dir, const std::string& program,
          const std::map<std::string, std::string>& env, int columns = 80, int rows = 25);
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  // tmux send-keys: each argument is a key name ("Enter", "C-c", "Up") or text.
  void keys(const std::vector<std::string>& names);
  TermScreen capture() const;
  // Polls the screen until the predicate holds; the last screen either way.
  bool wait_for(const std::function<bool(const TermScreen&)>& done, TermScreen& last,
                int timeout_ms = 8000) const;
  // An ASCII text at a cell.
  bool wait_for_text(int row, int column, const std::string& text, TermScreen& last,
                     int timeout_ms = 8000) const;
  // The program's exit code, once it has ended (-1 on timeout).
  int wait_exit(int timeout_ms = 8000) const;

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  std::filesystem::path dir_;
  std::string socket_;
  int columns_, rows_;
};

}  // namespace install::testing
