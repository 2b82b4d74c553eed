// Windows names files, arguments and the program's own path in UTF-16; the
// suite's code holds every name as UTF-8. No Windows type shows here.
#pragma once

#include <string>
#include <string_view>

namespace zt {

// UTF-8 to UTF-16 and back; a sequence that is not valid becomes U+FFFD.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace zt
