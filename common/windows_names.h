// File names as Windows users write them: "\" and "/" both separate, a drive
// letter ("C:x", "C:\x") or a share ("\\server\share\x") is the root, and a
// reserved device name (CON, NUL, COM1 ...) names a device in any folder,
// with any extension and in any case. Pure rules on UTF-8 names, so that they
// are checked on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zt {

// How many leading bytes are the name's root: "C:" 2, "C:\" 3, "\" 1,
// "\\server\share\" all of it, "\\?\C:\" 7, "\\?\UNC\server\share\" all of
// it; 0 for a name relative to the current folder.
std::size_t windows_root_length(std::string_view path);

// The folder that holds the name's last part, as a name to open it by: "."
// for "x", "C:" for "C:x" (the drive's current folder), "C:\" for "C:\x",
// "\\server\share\" for "\\server\share\x", "a\b" for "a\b\x".
std::string windows_folder_of(std::string_view path);

// The name's last part: "x" for "a\b/x", "C:x" and "\\server\share\x"; empty
// for a name that ends with a separator or is a root alone.
std::string windows_base_of(std::string_view path);

// A name in a folder as windows_folder_of gives it: no separator is put
// after a root that ends with one or after a drive alone ("C:" + "x" is
// "C:x", the drive's current folder, never its root).
std::string windows_join(std::string_view folder, std::string_view name);

// Whether the name leads to a device rather than a file: its last part is a
// reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$;
// any case; trailing spaces and dots, an extension or a ":" after it make no
// difference), or the name is in the device space ("\\.\COM10",
// "\\.\pipe\x"), other than a drive's files reached through it ("\\.\C:\x").
bool is_windows_device_name(std::string_view path);

}  // namespace zt
