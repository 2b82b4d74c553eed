// A Windows program's arguments from the system's UTF-16 command line: argv
// of the C runtime holds them in the ANSI code page, where a character
// outside it is lost.
#include "arguments.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "utf16_win32.h"

namespace zt {

Arguments::Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    values_.assign(argv, argv + argc);
    values_.push_back(nullptr);
    return;
  }
  strings_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) strings_.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  for (std::string& value : strings_) values_.push_back(value.data());
  values_.push_back(nullptr);
}

}  // namespace zt
