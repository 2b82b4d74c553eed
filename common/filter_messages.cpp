/*
 * Opens the input of a program run as a filter and reports what goes wrong on standard error.
 * builder_arguments checks the argument count, then has open_filter_input open the table; each
 * failure is reported through complain before nullopt goes back, so a caller has only to exit. The
 * dictionary is passed on by name, not opened.
 */
#include "filter_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "exit_codes.h"

namespace zt {

void complain(std::string_view program, std::string_view name, std::string_view reason) {
  std::string line;
  line.append(program).append(": ").append(name).append(": ").append(reason).append("\n");
  // The line is built whole and written in one call, so that its pieces are not written
  // separately.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string reason_of(int error, std::string_view fallback) {
  return error != 0 ? std::string(std::strerror(error)) : std::string(fallback);
}

std::string shown_name(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

std::optional<InputFile> open_filter_input(std::string_view program, const std::string& name) {
  // Cleared so that an error left by an earlier call is not reported as the reason; if it is still
  // 0 after a failure, the fallback text is shown.
  errno = 0;
  auto in =
      name == "-" ? InputFile::standard_input() : InputFile::open(name, InputFile::Access::Stream);
  if (!in)
    complain(program, shown_name(name), "cannot open: " + reason_of(errno, "not a readable file"));
  return in;
}

std::optional<BuilderArguments> builder_arguments(std::string_view program, int argc, char** argv,
                                                  int& exit_code) {
  if (argc != 4) {
    complain(program, "usage",
             std::string(program) + " -q TABLE DICTIONARY (TABLE - is standard input)");
    exit_code = kExitUsage;
    return std::nullopt;
  }
  const std::string table_name = argv[2];
  auto table = open_filter_input(program, table_name);
  if (!table) {
    exit_code = kExitFailed;
    return std::nullopt;
  }
  return BuilderArguments{table_name, argv[3], shown_name(table_name), table_name == "-",
                          std::move(*table)};
}

}  // namespace zt
