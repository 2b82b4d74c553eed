/*
 * Ends the run, flushing the console first.
 */
#include "program_end.h"

#include <cstdlib>

#include "console.h"

namespace zt {

void end_program(int code, std::string_view last_words) {
  say(last_words);
  flush_console();
  // Locals still on the stack are not destroyed.
  std::exit(code);
}

}  // namespace zt
