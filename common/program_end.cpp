/*
 * Both ways out flush the console and finish in std::exit, unless a stop handler takes over.
 */
#include "program_end.h"

#include <cstdlib>

#include "console.h"
#include "exit_codes.h"

namespace zt {

namespace {
StopHandler stop_handler = nullptr;
}  // namespace

void end_program(int code, std::string_view last_words) {
  say(last_words);
  flush_console();
  std::exit(code);
}

void set_stop_handler(StopHandler handler) {
  stop_handler = handler;
}

void stop_on_request() {
  // Flushed here too, since a handler need not reach end_program.
  flush_console();
  if (stop_handler) stop_handler();
  end_program(kExitBreak);
}

}  // namespace zt
