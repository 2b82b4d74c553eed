// --help and --version, as users of command-line tools expect them: answered
// before anything else a program does (its banner, a pause, a question, a
// file), on standard output, with exit code 0.
#pragma once

#include <optional>
#include <string_view>

namespace zt {

struct ProgramInfo {
  std::string_view name;     // as the user types it: "XLATE"
  std::string_view version;  // the program's own version ("2.0"), as its banner or title shows it
  std::string_view help;     // the --help text, each line ended by '\n'
  std::string_view manual;   // its manual page, named after the options that close the help
};

// With "--help" or "--version" as the only argument: prints the help text,
// or the name and version, and returns the exit code (0; 1 when standard
// output cannot be written). Any other command line gives nullopt and keeps
// its meaning (a file of that name among others is still a file).
std::optional<int> answer_help_or_version(int argc, const char* const* argv,
                                          const ProgramInfo& program);

}  // namespace zt
