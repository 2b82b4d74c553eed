/*
 * Runs a program inside its own tmux server and turns what the terminal shows into cells that
 * tests can inspect. The constructor starts a detached session whose shell command runs the
 * program and leaves result files in the given folder. Keys go in through send-keys, and each
 * capture is parsed afresh into a TermScreen. The waiting methods poll that screen, or the file
 * rc, until a condition holds or time runs out.
 */
#include "tmux_screen.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/run_program.h"

namespace install::testing {
namespace {

// Quotes a string for the shell. A single quote inside closes the string, adds an escaped quote
// and reopens it, so a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Applies one colour sequence to the pen. Codes without a branch here, such as 1 for bold, leave
// the colours alone: "1;31" only sets fg to 1, and "91" sets it to 9.
void apply_sgr(const std::string& params, TermCell& pen) {
  std::vector<int> p;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) p.push_back(part.empty() ? 0 : std::stoi(part));
  // A sequence without parameters is a reset, the same as code 0.
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) {
      pen.fg = pen.bg = -1;
    } else if (v >= 30 && v <= 37) {
      pen.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      pen.fg = v - 90 + 8;
    } else if (v == 39) {
      pen.fg = -1;
    } else if (v >= 40 && v <= 47) {
      pen.bg = v - 40;
    } else if (v >= 100 && v <= 107) {
      pen.bg = v - 100 + 8;
    } else if (v == 49) {
      pen.bg = -1;
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      // Steps over the 5 and the colour index. Otherwise the 31 in "38;5;31" would be read again
      // as a colour code of its own.
      i += 2;
    }
  }
}

}  // namespace

// Positions count from 1; one outside the screen, 0 included, throws std::out_of_range.
const TermCell& TermScreen::at(int column, int row) const {
  return rows.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string TermScreen::text(int row, int column, int length) const {
  std::string t;
  for (int c = column; c < column + length; ++c) t += at(c, row).ch;
  return t;
}

std::string TermScreen::line(int row) const {
  std::string t;
  for (const auto& cell : rows.at(static_cast<std::size_t>(row - 1))) t += cell.ch;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string TermScreen::all() const {
  std::string t;
  for (std::size_t r = 1; r <= rows.size(); ++r) t += line(static_cast<int>(r)) + "\n";
  return t;
}

TermScreen parse_capture(const std::string& capture, int columns, int rows) {
  TermScreen screen;
  screen.rows.assign(static_cast<std::size_t>(rows),
                     std::vector<TermCell>(static_cast<std::size_t>(columns)));
  // The pen and the line-drawing state carry over from row to row; a line end resets only the
  // column.
  TermCell pen;
  bool line_drawing = false;
  std::size_t r = 0, c = 0;
  for (std::size_t i = 0; i < capture.size() && r < screen.rows.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(capture[i]);
    if (b == '\n') {
      ++r;
      c = 0;
      continue;
    }
    if (b == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
      if (end < capture.size() && capture[end] == 'm')
        apply_sgr(capture.substr(i + 2, end - i - 2), pen);
      // This is the sequence's final byte, which the loop's own increment then passes.
      i = end;
      continue;
    }
    if (b == 0x0e || b == 0x0f) {  // tmux shows the VT100 line set between SO and SI
      line_drawing = b == 0x0e;
      continue;
    }
    std::size_t len = 1;
    if (b >= 0xf0)
      len = 4;
    else if (b >= 0xe0)
      len = 3;
    else if (b >= 0xc0)
      len = 2;
    TermCell cell = pen;
    cell.ch = capture.substr(i, len);
    // In the VT100 line set q is the horizontal line, stored here as U+2500 in UTF-8.
    if (line_drawing && cell.ch == "q") cell.ch = "\xe2\x94\x80";
    i += len - 1;
    // Characters beyond the last column are dropped, and cells the capture does not reach stay
    // blank in the terminal's own colours.
    if (c < static_cast<std::size_t>(columns)) screen.rows[r][c++] = cell;
  }
  return screen;
}

TmuxRun::TmuxRun(const std::filesystem::path& dir, const std::string& program,
                 const std::map<std::string, std::string>& env, int columns, int rows)
    : dir_(dir), socket_((dir / ".tmux.sock").string()), columns_(columns), rows_(rows) {
  std::string command = "cd " + quote(dir.string()) + " && stty -g > stty.before; env";
  for (const auto& [name, value] : env) {
    std::string setting = name;
    setting.append("=").append(value);
    command.append(" ").append(quote(setting));
  }
  command.append(" ").append(quote(program));
  // The rename comes after stty.after is written, so once rc exists it holds the whole exit code
  // and the terminal settings can be compared. The sleep keeps the pane open, so the program's
  // last screen can still be captured.
  command += "; echo $? > rc.part; stty -g > stty.after; mv rc.part rc; exec sleep 600";
  tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), command});
}

TmuxRun::~TmuxRun() {
  tmux({"kill-server"});
}

std::string TmuxRun::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {"-S", socket_};
  all.insert(all.end(), args.begin(), args.end());
  zt::testing::RunOptions options;
  options.env["TMUX"] = "";  // a test run from inside tmux still starts its own server
  return zt::testing::run("/usr/bin/tmux", all, "", dir_, options).out;
}

void TmuxRun::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "0"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

TermScreen TmuxRun::capture() const {
  // The -N keeps trailing spaces, which may carry a background colour.
  return parse_capture(tmux({"capture-pane", "-e", "-p", "-N", "-t", "0"}), columns_, rows_);
}

bool TmuxRun::wait_for(const std::function<bool(const TermScreen&)>& done, TermScreen& last,
                       int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The screen is read before the clock is checked, so the predicate runs at least once, even
    // with a timeout of 0.
    last = capture();
    if (done(last)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

bool TmuxRun::wait_for_text(int row, int column, const std::string& text, TermScreen& last,
                            int timeout_ms) const {
  return wait_for(
      [&](const TermScreen& s) {
        // The size counts bytes but text() takes a number of cells; the two agree only for ASCII.
        return s.text(row, column, static_cast<int>(text.size())) == text;
      },
      last, timeout_ms);
}

int TmuxRun::wait_exit(int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream rc(dir_ / "rc");
    int code = -1;
    // The read fails while rc does not exist yet, and the loop tries again after a short sleep.
    if (rc >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return -1;
}

}  // namespace install::testing
