// Messages of a program run as a filter (the command-line forms): one line on
// standard error, "PROGRAM: NAME: reason", as Unix tools write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files.h"

namespace zt {

void complain(std::string_view program, std::string_view name, std::string_view reason);

// A system error's text, or the fallback when errno says nothing.
std::string reason_of(int error, std::string_view fallback);

// The name as messages show it: "-" is standard input.
std::string shown_name(const std::string& name);

// An input read front to back (a pipe will do): standard input for "-", else
// the named file; nullopt after the program's message when it cannot be opened.
std::optional<InputFile> open_filter_input(std::string_view program, const std::string& name);

// The command line "PROGRAM -q TABLE DICTIONARY" of a dictionary builder's
// form for scripts, with its table open.
struct BuilderArguments {
  std::string table_name;
  std::string dictionary_name;
  std::string shown;  // the table's name in messages
  bool from_stdin = false;
  InputFile table;
};

// The arguments, or nullopt after the program's message with exit_code set:
// 2 for a wrong command line, 1 when the table cannot be opened.
std::optional<BuilderArguments> builder_arguments(std::string_view program, int argc, char** argv,
                                                  int& exit_code);

}  // namespace zt
