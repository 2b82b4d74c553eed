// The console's text and line input, the same on every system; the calls
// that differ are in console_posix.cpp and console_win32.cpp.
#include "console.h"

#include <cstdio>

#include "console_system.h"

namespace zt {

void flush_console() {
  std::fflush(stdout);
}

void say(std::string_view text) {
  const std::string_view line_end = console_line_end();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (!crlf && text[i] != '\n') continue;
    std::fwrite(text.data() + start, 1, i - start, stdout);
    std::fwrite(line_end.data(), 1, line_end.size(), stdout);
    std::fflush(stdout);
    if (crlf) ++i;
    start = i + 1;
  }
  // An empty view may have no data at all, which fwrite must not see.
  if (start < text.size()) std::fwrite(text.data() + start, 1, text.size() - start, stdout);
}

void say_line(std::string_view text) {
  say(text);
  say("\n");
}

int StdinReader::take() {
  const int c = buffer_[pos_++];
  if (c == '\n' && source_ == Source::File && pos_ < len_) {
    // The line is handed out: the bytes read past it go back to the file.
    if (give_back_to_stdin(len_ - pos_)) len_ = pos_;
  }
  return c;
}

int StdinReader::get() {
  if (pos_ == len_) {
    flush_console();
    if (!fill(-1)) return -1;
  }
  return take();
}

int StdinReader::get_within(int timeout_ms) {
  if (pos_ == len_ && !fill(timeout_ms)) return -1;
  return take();
}

int StdinReader::peek_within(int timeout_ms) {
  if (pos_ == len_ && !fill(timeout_ms)) return -1;
  return buffer_[pos_];
}

StdinReader& stdin_reader() {
  static StdinReader reader;
  return reader;
}

std::optional<Line> read_line() {
  flush_console();
  Line line;
  StdinReader& in = stdin_reader();
  // One byte over the limit is held for a CR that may come before the LF.
  bool overflow = false;
  int c = in.get();
  if (c < 0) return std::nullopt;
  for (; c >= 0 && c != '\n'; c = in.get()) {
    if (line.text.size() <= kAnswerLimit) {
      line.text.push_back(static_cast<char>(c));
    } else {
      overflow = true;
    }
  }
  if (!overflow && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  if (overflow || line.text.size() > kAnswerLimit) {
    line.text.resize(kAnswerLimit);
    line.cut = true;
  }
  return line;
}

}  // namespace zt
