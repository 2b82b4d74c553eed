// What the cleanup (cleanup.cpp) asks of each system's own file
// (cleanup_posix.cpp, cleanup_win32.cpp).
#pragma once

namespace zt {

// Hooks the system's ways of ending a program from outside (signals; a
// console's control events) to the cleanup; called once.
void hook_ending_events();

// Removes a temporary by its name, from a signal handler too: no allocation,
// no lock.
void remove_temporary_file(const char* path);

}  // namespace zt
