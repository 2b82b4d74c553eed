/*
 * Sorts each argument into a name, a flag or an option with a value, gathers them in one
 * CommandLine, then checks which of them may stand together. The first problem met ends the parse
 * with a message and no line, so a caller gets a CommandLine only when every check has passed. The
 * checks run in a fixed order, and some rely on what earlier ones have refused.
 */
#include "command_line_options.h"

#include <array>
#include <charconv>
#include <utility>

namespace xlate {
namespace {

// kind_name() gives the first spelling found for a kind, so order matters: with "utf-8" ahead of
// "utf8", Utf8 is spelled "utf-8", while kind_of() takes both.
constexpr std::array<std::pair<std::string_view, TextKind>, 6> kKinds{{
    {"hz", TextKind::Hz},
    {"gb", TextKind::Gb},
    {"big5", TextKind::Big5},
    {"utf-8", TextKind::Utf8},
    {"utf8", TextKind::Utf8},
    {"ztx", TextKind::Ztx},
}};

// The options that take a value, as "--from K" or "--from=K" ("-e N", "-eN").
constexpr std::array<std::string_view, 5> kWithValue{"--from", "--to", "-e", "-d", "--directory"};
// Read only by is_command_line_option(); parse_command_line() compares the flags itself, so a new
// flag has to go in both places.
constexpr std::array<std::string_view, 9> kFlags{
    "--cut",         "-n", "--no-clobber", "-q", "--quiet", "--strict", "--keep-line-ends",
    "--soft-breaks", "--"};

std::optional<TextKind> kind_of(std::string_view name) {
  for (const auto& [spelled, kind] : kKinds) {
    if (spelled == name) return kind;
  }
  return std::nullopt;
}

// The option's name and its value where it carries one ("--to=hz", "-e2").
struct Split {
  std::string_view name;
  std::optional<std::string_view> value;
};

// An option standing alone comes back without a value, which the caller then takes from the next
// argument. "--to=" carries an empty value, which is not the same as none. Short options take the
// rest as it stands: "-e2" gives "2", but "-e=2" gives "=2".
std::optional<Split> split_with_value(std::string_view argument) {
  for (const std::string_view option : kWithValue) {
    if (argument == option) return Split{option, std::nullopt};
    if (!argument.starts_with(option)) continue;
    const std::string_view rest = argument.substr(option.size());
    if (option.starts_with("--") && rest.starts_with('=')) return Split{option, rest.substr(1)};
    if (!option.starts_with("--")) return Split{option, rest};
  }
  return std::nullopt;
}

}  // namespace

std::string_view kind_name(TextKind kind) {
  for (const auto& [spelled, k] : kKinds) {
    if (k == kind) return spelled;
  }
  return "";
}

bool is_command_line_option(std::string_view argument) {
  for (const std::string_view flag : kFlags) {
    if (argument == flag) return true;
  }
  return split_with_value(argument).has_value();
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is a name, and so is an empty argument; after "--" even "-q" is one.
    if (options_end || arg == "-" || !arg.starts_with('-')) {
      line.names.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--cut") {
      line.cut = true;
    } else if (arg == "-n" || arg == "--no-clobber") {
      line.no_clobber = true;
    } else if (arg == "-q" || arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--strict") {
      line.strict = true;
    } else if (arg == "--keep-line-ends") {
      line.keep_line_ends = true;
    } else if (arg == "--soft-breaks") {
      line.soft_breaks = true;
    } else if (const auto split = split_with_value(arg)) {
      std::string_view value;
      if (split->value) {
        value = *split->value;
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like: in "--from -q" the kind is "-q",
        // which is then refused.
        value = argv[++i];
      } else {
        return {std::nullopt, "option '" + std::string(arg) + "' needs a value"};
      }
      if (split->name == "--from" || split->name == "--to") {
        const auto kind = kind_of(value);
        if (!kind) return {std::nullopt, "unknown kind '" + std::string(value) + "'"};
        (split->name == "--from" ? line.from : line.to) = kind;
      } else if (split->name == "-e") {
        int entry = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), entry);
        // The end must be reached as well, or "2x" would pass as 2; an empty or overflowing value
        // sets ec.
        if (ec != std::errc{} || end != value.data() + value.size() || entry < 0 || entry > 4)
          return {std::nullopt, "no menu entry '" + std::string(value) + "' (0 to 4)"};
        line.entry = entry;
      } else {
        line.folder = std::string(value);
      }
    } else {
      return {std::nullopt, "unknown option '" + std::string(arg) + "'"};
    }
  }

  // What goes with what.
  const bool by_kinds = line.from || line.to;
  int operations = 0;
  // --from or --to alone already counts as one operation, so the missing half is reported by its
  // own check below.
  for (const bool given : {by_kinds, line.entry.has_value(), line.cut}) operations += given ? 1 : 0;
  if (operations == 0) return {std::nullopt, "no operation: give --from and --to, -e N or --cut"};
  if (operations > 1) return {std::nullopt, "give only one of --from/--to, -e N and --cut"};
  if (by_kinds && !(line.from && line.to)) return {std::nullopt, "--from and --to go together"};
  // Both kinds can be read here only because the check before has refused a lone one.
  if (by_kinds && *line.from == *line.to) return {std::nullopt, "--from and --to are the same"};
  if (by_kinds && *line.to == TextKind::Ztx) return {std::nullopt, "ztx is for input only"};
  // Menu entry 4 is held to the same rules as --cut.
  const bool cutting = line.cut || line.entry == 4;
  if (cutting && line.names.size() != 2)
    return {std::nullopt, "a cut takes two names: the input and the pieces' stem"};
  if (cutting && line.folder) return {std::nullopt, "-d is for conversions"};
  if (line.folder && line.names.empty()) return {std::nullopt, "-d DIR takes the input files"};
  if (!line.folder && line.names.size() > 2) return {std::nullopt, "too many names"};
  // An empty optional equals no kind or number, so these comparisons need no check that a value
  // was given.
  const bool big5_to_gb = line.entry == 3 || (line.from == TextKind::Big5 &&
                                              (line.to == TextKind::Gb || line.to == TextKind::Hz));
  if (line.keep_line_ends && !big5_to_gb)
    return {std::nullopt, "--keep-line-ends is for BIG5 to GB (or HZ)"};
  if (line.soft_breaks && !(line.entry == 1 || line.to == TextKind::Hz))
    return {std::nullopt, "--soft-breaks is for HZ output"};
  return {std::move(line), ""};
}

}  // namespace xlate
