// Steps that must not be cut in two, on Windows: the console's control events
// come on a thread of the system's own, beside the program's threads, and
// interrupt none of them; their handlers wait for every step under way.
#include "ending_signals.h"

#include <windows.h>

#include "held_steps.h"

namespace zt {

void pause_a_moment() {
  Sleep(1);
}

void wait_for_the_end() {
  for (;;) Sleep(INFINITE);
}

// Every: a step the handlers wait for. SentEnding holds nothing here: no event
// interrupts a thread of the program.
HeldSignals::HeldSignals(Which which) : every_(which == Which::Every), old_{} {
  if (every_) begin_held_step();
}

HeldSignals::~HeldSignals() {
  if (every_) end_held_step();
}

// The events are always taken on a thread of their own.
void take_sent_ending_signals() {}

}  // namespace zt
