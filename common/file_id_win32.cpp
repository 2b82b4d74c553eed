// Which file a name leads to: its identity (the volume's serial number and
// the file's index there, so that another case of a name, "." and "..", or a
// hard link lead to one file), and the name a writer finally writes when it
// follows a symbolic link.
#include <windows.h>

#include <optional>
#include <string>

#include "files.h"
#include "files_win32.h"
#include "utf16_win32.h"
#include "windows_names.h"

namespace zt {
namespace {

// Two names compared as Windows compares them on its disks: without case.
bool same_name(const std::string& a, const std::string& b) {
  const std::wstring wa = to_utf16(a);
  const std::wstring wb = to_utf16(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

// The whole name, with "." and ".." taken away and trailing dots and spaces
// dropped, as Windows would open it.
std::string full_name(const std::string& path) {
  const std::wstring wide = system_name(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  return to_utf8(full);
}

}  // namespace

std::optional<FileId> identity_of(Handle handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  const FileId id{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  if (id.inode == 0) return std::nullopt;
  return id;
}

bool is_folder(Handle handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_disk_file(Handle handle) {
  return GetFileType(handle) == FILE_TYPE_DISK && !is_folder(handle);
}

Look look_at(const std::string& path) {
  Look look;
  const HANDLE handle =
      open_handle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file held by another program may refuse even this; its name is there.
    const DWORD attributes = GetFileAttributesW(system_name(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return look;
    look.exists = true;
    look.attributes = attributes;
    look.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    look.disk_file = !look.folder;
    return look;
  }
  look.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info)) look.attributes = info.dwFileAttributes;
  look.folder = is_folder(handle);
  look.disk_file = is_disk_file(handle);
  look.id = identity_of(handle);
  LARGE_INTEGER size{};
  if (look.disk_file && GetFileSizeEx(handle, &size))
    look.size = static_cast<std::uint64_t>(size.QuadPart);
  CloseHandle(handle);
  return look;
}

bool leads_to(const std::string& path, const std::optional<FileId>& id) {
  return id && look_at(path).id == id;
}

std::optional<Resolved> resolve_links(const std::string& path) {
  Resolved resolved{path, look_at(path)};
  if (!resolved.look.exists) {
    // A link that leads nowhere (dangling, a loop) still has its own name.
    const DWORD attributes = GetFileAttributesW(system_name(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return std::nullopt;
    return resolved;
  }
  if (!resolved.look.disk_file) return resolved;
  // The name the system reaches the file by: links followed, in the name and
  // in its folders (Wine's links of the Unix side show no reparse point).
  const HANDLE handle =
      open_handle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return resolved;  // held by another program
  std::wstring final_name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, final_name.data(),
                                      static_cast<DWORD>(final_name.size()), VOLUME_NAME_DOS);
  if (n >= final_name.size()) {
    final_name.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, final_name.data(), n + 1, VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  // A file system that cannot tell: the name as it is given.
  if (n == 0 || n >= final_name.size()) return resolved;
  final_name.resize(n);
  resolved.path = to_utf8(final_name);
  return resolved;
}

// Whether two names that need not exist name one entry of one folder.
bool same_place(const std::string& a, const std::string& b) {
  const std::string fa = full_name(a);
  const std::string fb = full_name(b);
  if (!same_name(windows_base_of(fa), windows_base_of(fb))) return false;
  if (same_name(fa, fb)) return true;
  const std::optional<FileId> folder_a = look_at(windows_folder_of(fa)).id;
  return folder_a && folder_a == look_at(windows_folder_of(fb)).id;
}

bool same_file(const std::string& a, const std::string& b) {
  // A device has no identity: two names of one device are one file.
  const bool a_device = is_windows_device_name(a);
  if (a_device || is_windows_device_name(b)) {
    const auto stem = [](const std::string& path) {
      std::string base = windows_base_of(path);
      const std::size_t end = base.find_first_of(".: ");
      if (end != std::string::npos) base.resize(end);
      return base;
    };
    return a_device && is_windows_device_name(b) && same_name(stem(a), stem(b));
  }
  const Look la = look_at(a);
  const Look lb = look_at(b);
  if (la.exists && lb.exists) return la.id && la.id == lb.id;
  if (la.exists != lb.exists) return false;
  // Neither exists yet: where would each be written?
  const auto ra = resolve_links(a);
  const auto rb = resolve_links(b);
  return ra && rb && same_place(ra->path, rb->path);
}

std::optional<FileId> file_id(const std::string& path) {
  return look_at(path).id;
}

bool file_exists(const std::string& path) {
  if (look_at(path).exists) return true;
  // A device can be there without attributes to show.
  if (!is_windows_device_name(path)) return false;
  const HANDLE handle = open_handle(path, 0, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
  if (path != "-") return look_at(path).size;
  const HANDLE handle = handle_of(0);
  LARGE_INTEGER size{};
  if (!is_disk_file(handle) || !GetFileSizeEx(handle, &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace zt
