/*
 * Converts text by asking Win32 twice: a first call without a buffer gives the length, a second
 * fills a string of just that size. Lengths are passed explicitly, so no nul is needed or counted.
 * An empty result stands for empty input and for failure alike.
 */
#include "utf16_win32.h"

#include <windows.h>

#include <climits>

namespace zt {

std::wstring to_utf16(std::string_view utf8) {
  // The API takes an int length and refuses 0; a size above INT_MAX would not survive the cast
  // below.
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

int system_text_into(std::string_view text, wchar_t* out, int size) {
  if (text.empty() || text.size() > INT_MAX) return 0;
  const int length = static_cast<int>(text.size());
  const int utf8 =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out, size);
  // Only invalid UTF-8 leads on to the code pages; a buffer that is too small returns 0 here.
  if (utf8 > 0 || GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return utf8;
  // GetConsoleCP gives 0 when it fails, as without a console; that entry is skipped and the ANSI
  // page tried.
  for (const UINT page : {GetConsoleCP(), GetACP()}) {
    const int wide = page == 0 ? 0 : MultiByteToWideChar(page, 0, text.data(), length, out, size);
    if (wide > 0) return wide;
  }
  return 0;
}

std::wstring system_text(std::string_view text) {
  const int wide = system_text_into(text, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  system_text_into(text, out.data(), wide);
  return out;
}

}  // namespace zt
