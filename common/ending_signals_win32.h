// What the handlers of Windows' console control events (cleanup_win32.cpp,
// the installer's break request) share with the holding of the ending
// signals (ending_signals_win32.cpp).
#pragma once

namespace zt {

// Marks the program as ending and waits until no step that holds every
// signal is under way; a step that would begin from now on waits for the end
// instead. A second caller, while a first one ends the program, waits for
// that end and never returns.
void wait_for_held_steps();

}  // namespace zt
