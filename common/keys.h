// Single-key input. On a terminal: raw keys without echo, Ctrl-C as key 3
// (which stops the program), extended keys as 1000 plus the PC's second code. From a pipe or a
// file: one line is one key press.
#pragma once

#include <cstddef>
#include <span>

namespace zt {

inline constexpr int kNoKey = -1;         // end of input: no key will come
inline constexpr int kUnknownKey = 1000;  // an extended key we cannot name
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kCtrlC = 3;

// The key named by one complete escape sequence (starting with ESC); an
// unknown sequence gives kUnknownKey.
int decode_escape_sequence(std::span<const unsigned char> sequence);

// Waits for one key and returns its code; kNoKey at end of input. Ctrl-C is
// the user's request to stop, never a key: the program ends there
// (stop_on_request, program_end.h).
int getcode();
inline int getcode2() {
  return getcode();
}

// Raw mode for the life of the guard (and restored on every way out of the
// program). Does nothing when standard input is not a terminal.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace zt
