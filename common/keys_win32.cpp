// Raw keys of a Windows console (console_win32.cpp sets its input mode).
#include "keys.h"

#include "console.h"
#include "console_win32.h"

namespace zt {

RawTerminal::RawTerminal() {
  if (!stdin_is_terminal()) return;
  active_ = console_input_raw(true);
}

RawTerminal::~RawTerminal() {
  if (active_) console_input_raw(false);
}

}  // namespace zt
