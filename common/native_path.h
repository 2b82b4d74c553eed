// The suite holds every name as the bytes it was given or typed;
// std::filesystem::path holds the system's own form of a name. These two go
// between them without the library's own conversion, which on Windows takes
// a narrow string in the ANSI code page and stops the program (throws) at a
// name that code page cannot hold.
#pragma once

#include <filesystem>
#include <string>

namespace zt {

// POSIX: the same bytes. Windows: the name read as UTF-8 where it is valid
// UTF-8, else in the console's code page (a name typed at a prompt).
std::filesystem::path native_path(const std::string& name);

// POSIX: the same bytes. Windows: UTF-8 (a character the system's UTF-16
// cannot hold whole becomes U+FFFD).
std::string name_of(const std::filesystem::path& path);

}  // namespace zt
