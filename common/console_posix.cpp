/*
 * Serves the console through POSIX calls on descriptors 0, 1 and 2, and refills StdinReader's
 * buffer. The first fill settles the kind of source, which then sets how much each read asks for.
 * A read that gives nothing ends the input for good; a wait that times out does not.
 */
#include "console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "console_system.h"

namespace zt {

std::string_view console_line_end() {
  return "\n";
}

bool give_back_to_stdin(std::size_t count) {
  return lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR) >= 0;
}

bool keep_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means closed; a descriptor that is open stays as the caller set it.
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
  // A negative timeout skips the poll and lets the read block; 0 only asks whether input is there
  // now.
  if (timeout_ms >= 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // end_ stays false here, so a later call can still get bytes.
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
  // Callers refill only once pos_ has reached len_, so no unread byte is overwritten.
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return true;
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

bool enable_terminal_sequences() {
  return true;
}

bool locale_is_utf8() {
  // Until this call the program runs in the "C" locale, and nl_langinfo would report that one's
  // character set.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace zt
