// The installer's --help text and version.
#pragma once

#include <string_view>

#include "command_line.h"

namespace install {

// The edition it installs, as its title says: "Installing ZTV Shareware Version 3.X".
inline constexpr std::string_view kVersion = "3.X";

inline constexpr zt::ProgramInfo kProgramInfo{
    "install", kVersion,
    "Usage: install\n"
    "Sets up the ZTV edition of the word processor in the current folder: checks\n"
    "the video adapter and writes the settings file _ZTV.INI. Other arguments are\n"
    "ignored. The suite installs this program outside PATH, in its libexec folder.\n"
    "\n"
    "ZTV_VIDEO=DRIVER,MODE names the adapter (9,2, a VGA in mode 2, when unset;\n"
    "none for no adapter). From a script, one line per pause or answer:\n"
    "  printf '\\n\\n' | install\n"
    "  printf 'y\\n\\n' | ZTV_VIDEO=7,0 install    (an unsupported adapter: y goes on)\n"
    "\n"
    "Exit status: 0 _ZTV.INI written, 1 any error, a No or a terminal smaller than\n"
    "80 by 25, 130 after Ctrl-C at the question.\n",
    "ztsuite"};

}  // namespace install
