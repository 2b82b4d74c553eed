#include "utf16_win32.h"

#include <windows.h>

#include <climits>

namespace zt {

std::wstring to_utf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), wide);
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf16.size());
  const int narrow =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return {};
  std::string out(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), narrow, nullptr, nullptr);
  return out;
}

std::wstring system_text(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0) > 0)
    return to_utf16(text);
  for (const UINT page : {GetConsoleCP(), GetACP()}) {
    const int wide = page == 0 ? 0 : MultiByteToWideChar(page, 0, text.data(), size, nullptr, 0);
    if (wide <= 0) continue;
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(page, 0, text.data(), size, out.data(), wide);
    return out;
  }
  return to_utf16(text);
}

}  // namespace zt
