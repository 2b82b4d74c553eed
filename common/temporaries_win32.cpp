// A temporary's name on Windows, and the leftovers of runs killed outright
// cleared away: a temporary is held open by its run, letting others delete
// it but not hold it alone, so a leftover is one that opens alone.
#include "temporaries.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "files.h"
#include "files_win32.h"
#include "utf16_win32.h"
#include "windows_names.h"

namespace zt {
namespace {

// A leftover temporary is removed only as a disk file that no running
// program holds: opened alone, which fails while another handle is open.
void remove_leftover(const std::string& path) {
  const HANDLE handle = open_handle(path, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      GetFileType(handle) == FILE_TYPE_DISK)
    delete_by_handle(handle);
  CloseHandle(handle);
}

}  // namespace

std::size_t utf16_units(const std::string& utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string unique_letters() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^
                    (std::uint64_t{GetCurrentProcessId()} << 32) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  static constexpr char kLetters[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string letters;
  for (std::size_t i = 0; i < kUniqueChars; ++i, x /= 62) letters.push_back(kLetters[x % 62]);
  return letters;
}

std::string windows_temporary_prefix(const std::string& target_name) {
  // The name as temporary_prefix keeps it, less a character it cut in two.
  std::size_t end = temporary_prefix(target_name).size() - 2;
  while (end > 0 && end < target_name.size() &&
         (static_cast<unsigned char>(target_name[end]) & 0xC0) == 0x80)
    --end;
  return temporary_prefix(target_name.substr(0, end));
}

void OutputFile::remove_leftovers() const {
  if (temporary_.empty()) return;
  const std::string prefix = windows_temporary_prefix(windows_base_of(target_));
  const std::string own = windows_base_of(temporary_);
  WIN32_FIND_DATAW entry{};
  const HANDLE listing =
      FindFirstFileExW(system_name(windows_join(folder_, prefix + "*")).c_str(), FindExInfoBasic,
                       &entry, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> found;
  do {
    const std::string name = to_utf8(entry.cFileName);
    if (name != own && is_temporary_of(name, prefix)) found.push_back(name);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  for (const std::string& name : found) remove_leftover(windows_join(folder_, name));
}

}  // namespace zt
