// The options of XLATE's command-line form, read from the arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xlate {

enum class TextKind { Hz, Gb, Big5, Utf8, Ztx };

struct CommandLine {
  std::optional<TextKind> from;
  std::optional<TextKind> to;
  std::optional<int> entry;  // -e N: the menu's entry N
  bool cut = false;          // --cut IN STEM
  bool no_clobber = false;
  bool quiet = false;
  bool strict = false;
  bool keep_line_ends = false;
  bool soft_breaks = false;
  std::optional<std::string> folder;  // -d DIR: every name is an input
  std::vector<std::string> names;
};

// The command line, or the reason it is not one (for the usage message).
struct ParsedCommandLine {
  std::optional<CommandLine> line;
  std::string error;
};

// Whether an argument is one of the options (a first argument that is
// switches XLATE to its command-line form).
bool is_command_line_option(std::string_view argument);

ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// The kind's name as options spell it.
std::string_view kind_name(TextKind kind);

}  // namespace xlate
