// install: sets up the word processor in the current folder. It checks the
// video adapter (the setting ZTV_VIDEO), writes the settings file "_ZTV.INI"
// and tells how to start the word processor, on a blue panel on a terminal,
// or as plain lines when its output is not a terminal.
#include <cstdio>
#include <optional>
#include <string>

#include "answer_word.h"
#include "arguments.h"
#include "break_request.h"
#include "console.h"
#include "exit_codes.h"
#include "install_help.h"
#include "keys.h"
#include "panel.h"
#include "program_end.h"
#include "settings_file.h"
#include "video_check.h"

namespace {

using install::Screen;

// Where the cursor is left under a panel that stays on the screen: the first
// row below its shadow, so a shell prompt does not cover it.
constexpr int kRowBelowPanel = 22;

install::Charset terminal_charset() {
  return zt::locale_is_utf8() ? install::Charset::Utf8 : install::Charset::DecGraphics;
}

// A terminal that reports a size smaller than the panel's screen; an unknown
// size (0) is taken as large enough.
bool terminal_too_small(zt::TerminalSize& size) {
  const std::optional<zt::TerminalSize> reported = zt::stdout_terminal_size();
  if (!reported) return false;
  size = *reported;
  return (size.columns != 0 && size.columns < Screen::kColumns) ||
         (size.rows != 0 && size.rows < Screen::kRows);
}

void to_stdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!zt::keep_standard_descriptors()) return zt::kExitFailed;
  zt::Arguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  if (const auto code = zt::answer_help_or_version(argc, argv, install::kProgramInfo)) return *code;
  const bool on_terminal = zt::stdout_is_terminal() && zt::enable_terminal_sequences();
  const auto mode = on_terminal ? install::OutputMode::Terminal : install::OutputMode::Plain;
  zt::TerminalSize size{};
  if (on_terminal && terminal_too_small(size)) {
    std::fprintf(stderr,
                 "install: this terminal is %u columns by %u rows; the installer needs at least "
                 "%d by %d.\n",
                 size.columns, size.rows, Screen::kColumns, Screen::kRows);
    zt::end_program(zt::kExitFailed);
  }
  install::hook_break_request(mode);

  Screen screen(mode, on_terminal ? terminal_charset() : install::Charset::Utf8, to_stdout);
  install::Panel panel(screen);
  install::clear_screen(panel);
  install::SetScreen(panel);

  const install::VideoInput input{
      [] { return install::read_answer_word([] { return zt::stdin_reader().get(); }); },
      [] { return zt::getcode2(); },
  };
  const auto adapter = install::video_step(panel, input);
  if (!adapter) {
    screen.restore_terminal(1, kRowBelowPanel);
    zt::end_program(zt::kExitFailed);
  }

  install::SetScreen(panel);
  install::say_at(panel, 6, "Write ZTV.INI ...");
  if (install::write_ini(install::kSettingsFile, adapter->driver, adapter->mode) != 0) {
    install::soundf(screen, 1000, 200);
    install::say_at(panel, 7, "File writing error! Installatin aborted!");
    screen.restore_terminal(1, kRowBelowPanel);
    zt::end_program(zt::kExitFailed);
  }
  install::delay(1000);

  install::SetScreen(panel);
  install::say_at(panel, 5, "ZTV has been installed in your system!");
  install::say_at(panel, 8, "Press any key to exit then type ZTV to run...");
  zt::getcode2();
  install::clear_screen(panel);
  screen.restore_terminal(1, 1);
  return zt::kExitOk;
}
