// Raw mode of a POSIX terminal (termios).
#include "keys.h"

#include <termios.h>
#include <unistd.h>

#include "cleanup.h"
#include "console.h"

namespace zt {
namespace {

termios saved_settings;
bool settings_saved = false;

void restore_terminal() {
  if (settings_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

}  // namespace

RawTerminal::RawTerminal() {
  if (!stdin_is_terminal()) return;
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
  // Saved once only: a second guard made while the first is active would otherwise save the raw
  // settings as the ones to restore.
  if (!settings_saved) {
    saved_settings = settings;
    settings_saved = true;
    set_terminal_restore(restore_terminal);
  }
  // Without ISIG Ctrl-C arrives as byte 3 instead of raising a signal.
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  // Without ICRNL Enter stays 13, which is kEnter, rather than becoming 10.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  active_ = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
}

RawTerminal::~RawTerminal() {
  if (active_) restore_terminal();
}

}  // namespace zt
