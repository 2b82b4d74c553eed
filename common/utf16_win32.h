// Windows names files, arguments and the program's own path in UTF-16; the
// suite's code holds every name as UTF-8. No Windows type shows here.
#pragma once

#include <string>
#include <string_view>

namespace zt {

// UTF-8 to UTF-16 and back; a sequence that is not valid becomes U+FFFD.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// A name or text the program holds, as Windows takes it: UTF-8 where it is
// valid UTF-8 (arguments, the program's own paths), else in the console's
// input code page (a name typed at a prompt), else in the ANSI code page.
std::wstring system_text(std::string_view text);
// The same into `out` (`size` wide characters, no nul added), with no
// allocation (for the cleanup's handler); the length, or 0 when it does not
// fit or cannot be read. With no room (size 0): the length it needs.
int system_text_into(std::string_view text, wchar_t* out, int size);

}  // namespace zt
