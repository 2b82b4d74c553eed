#include "console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace zt {

bool keep_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, since those below are open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null == fd) continue;
    const bool placed = null >= 0 && dup2(null, fd) == fd;
    if (null >= 0) close(null);
    if (!placed) return false;
  }
  return true;
}

void flush_console() {
  std::fflush(stdout);
}

void say(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (!crlf && text[i] != '\n') continue;
    std::fwrite(text.data() + start, 1, i - start, stdout);
    std::fputc('\n', stdout);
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

// Where the bytes come from decides how far ahead they may be read.
StdinReader::Source StdinReader::stdin_source() {
  if (isatty(STDIN_FILENO) == 1) return StdinReader::Source::Terminal;
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    return StdinReader::Source::File;
  return StdinReader::Source::Stream;
}

bool StdinReader::fill(int timeout_ms) {
  if (end_) return false;
  if (source_ == Source::Unknown) source_ = stdin_source();
  if (timeout_ms >= 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
  }
  // A pipe cannot give back what was read past a line end.
  const std::size_t wanted = source_ == Source::Stream ? 1 : sizeof buffer_;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, buffer_, wanted);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return true;
}

int StdinReader::take() {
  const int c = buffer_[pos_++];
  if (c == '\n' && source_ == Source::File && pos_ < len_) {
    // The line is handed out: the bytes read past it go back to the file.
    const auto unused = static_cast<off_t>(len_ - pos_);
    if (lseek(STDIN_FILENO, -unused, SEEK_CUR) >= 0) len_ = pos_;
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

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

std::optional<TerminalSize> stdout_terminal_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

bool locale_is_utf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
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
