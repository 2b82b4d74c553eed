/*
 * Builds the whole help or version answer as one string with plain '\n' line ends, converts these
 * to the console's own, and turns the outcome of one write and a flush into the exit code.
 */
#include "command_line.h"

#include <cstdio>
#include <string>

#include "console_system.h"
#include "exit_codes.h"

#ifndef ZT_SUITE_VERSION
#error "ZT_SUITE_VERSION is the suite's version, from the build"
#endif

namespace zt {

std::optional<int> answer_help_or_version(int argc, const char* const* argv,
                                          const ProgramInfo& program) {
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = std::string(program.help) +
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "More in the manual page: man " +
           std::string(program.manual) + "\n";
  } else if (option == "--version") {
    text = std::string(program.name) + " " + std::string(program.version) +
           " (ZT utility suite " ZT_SUITE_VERSION ")\n";
  } else {
    return std::nullopt;
  }
  // Text for a person: on a console that expects CR LF, its lines end so.
  const std::string_view line_end = console_line_end();
  if (line_end != "\n") {
    // The search resumes past the inserted line end: after "\r\n" goes in at 10 it continues from
    // 12, since from 10 it would find the same '\n' at 11 forever.
    for (std::size_t at = text.find('\n'); at != std::string::npos;
         at = text.find('\n', at + line_end.size()))
      text.replace(at, 1, line_end);
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // A full buffer write proves nothing yet; the flush shows whether the output took it.
  return std::fflush(stdout) == 0 && written ? kExitOk : kExitFailed;
}

}  // namespace zt
