// Console text out and line input in. A CR LF inside a console text is shown
// as a plain line end, and output is flushed at every line end and before
// every wait for input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zt {

// Opens /dev/null onto each of standard input, output and error that is
// closed, so that no file the program opens takes the place of the console
// (an input read as the answers, console text written into an output). Called
// first in every main; a closed standard input is then end of input. False
// when /dev/null cannot be opened: the program must then do nothing. Where
// the system has a text mode (Windows), the three are put in binary mode, so
// that every byte goes through as written.
[[nodiscard]] bool keep_standard_descriptors();

// Writes a console text; "\r\n" becomes "\n" (on a Windows console "\r\n",
// as it expects), and a line end flushes.
void say(std::string_view text);
// Writes the text, then a line end.
void say_line(std::string_view text);
void flush_console();

// Standard input, read through one buffer shared by key and line input, so a
// script's answers are consumed in order whichever kind of read asks. Off a
// terminal it reads no further than the line end of what it hands out, so
// whatever follows on standard input (a table given as /dev/stdin, the next
// command of a script) is still there for its reader: a pipe is read one byte
// at a time, and a file is read ahead and the unused bytes given back by
// seeking once a line end is handed out.
class StdinReader {
 public:
  // Next byte, or -1 at end of input.
  int get();
  // Next byte if one arrives within timeout_ms, else -1 (end of input too).
  int get_within(int timeout_ms);
  // The byte get_within would return, left unread.
  int peek_within(int timeout_ms);
  bool at_end() const { return end_; }

 private:
  enum class Source { Unknown, Terminal, File, Stream };
  static Source stdin_source();
  bool fill(int timeout_ms);
  int take();
  Source source_ = Source::Unknown;
  unsigned char buffer_[4096];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool end_ = false;
};

StdinReader& stdin_reader();
bool stdin_is_terminal();
bool stdout_is_terminal();

// The size of the terminal on standard output, as it reports it (0 for what
// it does not know); nullopt when it reports none.
struct TerminalSize {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};
std::optional<TerminalSize> stdout_terminal_size();

// Makes the terminal on standard output show the VT100's escape sequences
// (colours, cursor moves) and the characters of the user's locale until the
// program ends; false where it cannot, and text is then written plain. A
// POSIX terminal always can; a Windows console turns on its virtual-terminal
// processing and takes UTF-8, both given back on every way out.
bool enable_terminal_sequences();

// Takes the character type of the user's locale from the environment; true
// when its character set is UTF-8.
bool locale_is_utf8();

// An answer keeps at most this much of its line, so that memory stays bounded
// whatever standard input holds; no file name is that long.
inline constexpr std::size_t kAnswerLimit = std::size_t{64} * 1024;

struct Line {
  std::string text;  // without the line end; at most kAnswerLimit bytes
  bool cut = false;  // the line was longer: text is its start, the rest was dropped
};

// One line of input without its line end (LF, and a CR before it); the rest
// of a line longer than kAnswerLimit is read and dropped. nullopt at end of
// input with nothing read.
std::optional<Line> read_line();

}  // namespace zt
