/*
 * Counts the steps under way over all threads, and lets the program's end wait for that count to
 * reach zero.
 */
#include "held_steps.h"

#include <atomic>

namespace zt {
namespace {

std::atomic<int> held_steps{0};
std::atomic<bool> ending{false};

void wait_while_steps_are_held() {
  while (held_steps.load() > 0) pause_a_moment();
}

}  // namespace

void begin_held_step() {
  // Counted before `ending` is read, while the waiter sets `ending` before it reads the count:
  // whichever comes first, a step is either waited for or turned back.
  held_steps.fetch_add(1);
  if (ending.load()) {
    held_steps.fetch_sub(1);
    wait_for_the_end();
  }
}

void end_held_step() {
  held_steps.fetch_sub(1);
}

void wait_for_held_steps() {
  ending.store(true);
  wait_while_steps_are_held();
}

void wait_for_held_steps_alone() {
  // The exchange lets just one caller through; a later one finds true and waits for the end.
  if (ending.exchange(true)) wait_for_the_end();
  wait_while_steps_are_held();
}

}  // namespace zt
