// Steps that must not be cut in two (HeldSignals with Which::Every), counted
// over every thread: an event that ends the program may be handled on another
// thread than the step's, and its handler waits for them. Shared by every
// system's ending_signals and cleanup files; each system gives the two waits.
#pragma once

namespace zt {

// A step begins, once the signals are held. When the program is already
// ending, it never begins: the calling thread waits for the end.
void begin_held_step();
void end_held_step();

// Marks the program as ending and waits until no held step is under way; a
// step that would begin from now on waits for the end instead
// (async-signal-safe). A handler taken again on its own thread, as a signal
// can be, goes on as the first.
void wait_for_held_steps();
// The same, where each event is handled on a thread of its own: a second
// caller, while a first one ends the program, waits for that end.
void wait_for_held_steps_alone();

// Each system's: a short wait, and one that lasts until the program ends
// (async-signal-safe).
void pause_a_moment();
[[noreturn]] void wait_for_the_end();

}  // namespace zt
