// The installer's screen: the whole screen and the blue panel with its grey
// shadow, the panel drawn afresh before every page, and the tone. (The break
// message at row 24 is written by the break request itself, from a signal
// handler, so it has no window here.)
#pragma once

#include <string_view>

#include "console_window.h"

namespace install {

// The maker's help line, shown on every page.
inline constexpr std::string_view kMakerPhone = "(555) 555-0142";

// "Installing ZTV Shareware Version 3.X", eleven blanks, the maker between
// asterisks.
std::string_view panel_title();

struct Panel {
  explicit Panel(Screen& screen);

  Screen& screen;
  ConWindow allwin;  // the whole screen
  ConWindow mywinb;  // the panel's shadow
  ConWindow mywin;   // the panel: title and every message
};

// Makes the whole screen black, the cursor at the top-left corner.
void clear_screen(Panel& panel);

// Draws an empty panel with its shadow, title and help lines.
void SetScreen(Panel& panel);

// Writes a message at panel column 2 of a row, then a line end.
void say_at(Panel& panel, int row, std::string_view text);

// The speaker tone: the terminal bell, then a wait of the tone's length.
void soundf(Screen& screen, int frequency, int milliseconds);

// Waits a number of milliseconds.
void delay(int milliseconds);

}  // namespace install
