// Steps that must not be cut in two, on Windows: the console's control events
// come on a thread of the system's own, beside the program's threads, and
// interrupt none of them; their handlers wait for every step under way.
#include "ending_signals.h"

#include <windows.h>

#include <atomic>

#include "ending_signals_win32.h"

namespace zt {
namespace {

// Steps that hold every signal, in any thread, and whether a control event is
// ending the program.
std::atomic<int> held_steps{0};
std::atomic<bool> ending{false};

}  // namespace

void wait_for_held_steps() {
  if (ending.exchange(true)) {
    for (;;) Sleep(INFINITE);
  }
  while (held_steps.load() > 0) Sleep(1);
}

// Every: a step the handlers wait for. SentEnding holds nothing here: no event
// interrupts a thread of the program.
HeldSignals::HeldSignals(Which which) : every_(which == Which::Every), old_{} {
  if (!every_) return;
  held_steps.fetch_add(1);
  if (ending.load()) {
    // A control event is ending the program: this step never begins.
    held_steps.fetch_sub(1);
    for (;;) Sleep(INFINITE);
  }
}

HeldSignals::~HeldSignals() {
  if (every_) held_steps.fetch_sub(1);
}

// The events are always taken on a thread of their own.
void take_sent_ending_signals() {}

}  // namespace zt
