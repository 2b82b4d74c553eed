// For the handlers of Windows' console control events beside the cleanup's
// own (the installer's break request).
#pragma once

namespace zt {

// Marks the program as ending and returns once no step that holds every
// signal is under way; such a step no longer begins. Never returns in a
// second caller while a first one ends the program.
void begin_ending();

}  // namespace zt
