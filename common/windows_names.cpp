/*
 * Splits and joins Windows names by first measuring the root, then looking for separators only
 * behind it, so that a root is never cut apart. Folder, base name and device test all rest on
 * windows_root_length. The functions work on the bytes of the name alone and ask the system
 * nothing.
 */
#include "windows_names.h"

#include <array>

namespace zt {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_drive(std::string_view path) {
  const char c = path.empty() ? '\0' : path[0];
  return path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// A drive and its root separator: "C:\" at the name's start.
bool is_drive_root(std::string_view path) {
  return is_drive(path) && path.size() >= 3 && is_separator(path[2]);
}

// The end of the part that starts at `from`, with the separator after it.
std::size_t past_part(std::string_view path, std::size_t from) {
  while (from < path.size() && !is_separator(path[from])) ++from;
  return from < path.size() ? from + 1 : from;
}

// "\\?\" and "\\.\": the system's own name spaces, which take a name as it is.
bool is_name_space(std::string_view path, char mark) {
  return path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && path[2] == mark &&
         is_separator(path[3]);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only; the bytes of a multi-byte UTF-8 character must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_unc_after_space(std::string_view rest) {
  return rest.size() >= 4 && equal_ignoring_case(rest.substr(0, 3), "UNC") && is_separator(rest[3]);
}

// The last separator after the root, or npos.
std::size_t last_separator(std::string_view path, std::size_t root) {
  // The test comes before the decrement, so the body sees size-1 down to root and the unsigned
  // index stops cleanly even when root is 0.
  for (std::size_t i = path.size(); i-- > root;) {
    if (is_separator(path[i])) return i;
  }
  return std::string_view::npos;
}

bool is_reserved_device(std::string_view base) {
  // Cuts at the first dot or colon, then drops trailing spaces: "nul .txt" gives "nul ", then
  // "nul".
  std::string_view stem = base.substr(0, base.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view name : kPlain) {
    if (equal_ignoring_case(stem, name)) return true;
  }
  if (stem.size() < 4 || !(equal_ignoring_case(stem.substr(0, 3), "COM") ||
                           equal_ignoring_case(stem.substr(0, 3), "LPT")))
    return false;
  // "COM10" leaves "10", which is neither one digit nor a superscript, so it counts as an ordinary
  // file name.
  const std::string_view number = stem.substr(3);
  // A digit 1 to 9, or a superscript one, two or three (in UTF-8).
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::size_t windows_root_length(std::string_view path) {
  // Must come before the share test below, which would otherwise take the "?" or "." for a server
  // name.
  if (is_name_space(path, '?') || is_name_space(path, '.')) {
    const std::string_view rest = path.substr(4);
    if (is_drive_root(rest)) return 7;
    // Offset 8 is just past "\\?\UNC\"; the two calls step over server and share. For
    // "\\?\UNC\s\h\x" they give 10, then 12.
    if (is_unc_after_space(rest)) return past_part(path, past_part(path, 8));
    return past_part(path, 4);  // a device or volume: its own name is the root
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]))
    return past_part(path, past_part(path, 2));  // \\server\share\ .
  if (is_drive(path)) return is_drive_root(path) ? 3 : 2;
  return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

std::string windows_folder_of(std::string_view path) {
  const std::size_t root = windows_root_length(path);
  const std::size_t separator = last_separator(path, root);
  if (separator == std::string_view::npos)
    return root == 0 ? "." : std::string(path.substr(0, root));
  // Drops a whole run of separators, so "a\\x" gives "a"; stopping at root keeps the separator
  // that belongs to "C:\".
  std::size_t end = separator;
  while (end > root && is_separator(path[end - 1])) --end;
  return std::string(path.substr(0, end));
}

std::string windows_base_of(std::string_view path) {
  const std::size_t root = windows_root_length(path);
  const std::size_t separator = last_separator(path, root);
  // Without a separator the last part starts right after the root: "C:x" has root 2 and gives "x".
  return std::string(path.substr(separator == std::string_view::npos ? root : separator + 1));
}

std::string windows_join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // The size test matters because is_drive also accepts longer names: "C:a" and "x" must become
  // "C:a\x".
  const bool drive_alone = folder.size() == 2 && is_drive(folder);
  if (!folder.empty() && !is_separator(folder.back()) && !drive_alone) joined.push_back('\\');
  joined.append(name);
  return joined;
}

bool is_windows_device_name(std::string_view path) {
  for (const char mark : {'?', '.'}) {
    if (is_name_space(path, mark)) {
      const std::string_view rest = path.substr(4);
      // Inside these name spaces the reserved list is not consulted: "\\.\COM10" is a device by
      // its place alone, while "\\?\C:\NUL" gives false.
      return !is_drive_root(rest) && !is_unc_after_space(rest);
    }
  }
  return is_reserved_device(windows_base_of(path));
}

}  // namespace zt
