// The files code on Windows: the same behaviour as on POSIX systems wherever
// Windows can give it.
// - Every file through CreateFileW, its name converted from the suite's UTF-8
//   (a name that is not UTF-8 is taken in the console's code page), read and
//   written with ReadFile and WriteFile: bytes, never text. The class's
//   descriptors are the C runtime's, over the handles (_open_osfhandle).
// - A file's identity is its volume's serial number and its file index
//   (GetFileInformationByHandle), so one file under two names, another case
//   or a hard link is known as one; devices and pipes have none.
// - A replacement is renamed over its target with MoveFileExW (replacing,
//   written through), tried again for a moment while another program holds
//   the target. Windows cannot exchange two names: put_in_place() keeps each
//   old file under a second name (a hard link) until every rename is done.
// - There is no folder sync: MOVEFILE_WRITE_THROUGH returns once the rename
//   is on the disk.
// - A temporary is opened letting others delete it (the cleanup removes it
//   while it is open) but not write or hold it alone: a run clearing
//   leftovers opens each one alone and so removes only those no running
//   program holds.
#include "files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "cleanup.h"
#include "ending_signals.h"
#include "files_system.h"
#include "files_win32.h"
#include "temporaries.h"
#include "utf16_win32.h"
#include "windows_names.h"

namespace zt {

// A name as Windows takes it: UTF-8 where it is valid UTF-8, else bytes of
// the console's code page (a name typed at a prompt), else of the system's.
// A long name is given the "\\?\" form that lifts the old length limit.
// A name that holds a NUL byte names no file: it becomes the empty name,
// which nothing opens.
std::wstring system_name(const std::string& path) {
  std::wstring wide;
  if (path.find('\0') != std::string::npos) return wide;
  const int size = static_cast<int>(path.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0) > 0 ||
      path.empty()) {
    wide = to_utf16(path);
  } else {
    for (const UINT page : {GetConsoleCP(), GetACP()}) {
      // (A UTF-8 console's page would only give U+FFFD for such bytes.)
      if (page == 0 || page == CP_UTF8) continue;
      const int n = MultiByteToWideChar(page, 0, path.data(), size, nullptr, 0);
      if (n <= 0) continue;
      wide.resize(static_cast<std::size_t>(n));
      MultiByteToWideChar(page, 0, path.data(), size, wide.data(), n);
      break;
    }
  }
  constexpr std::size_t kShortLimit = MAX_PATH - 12;  // a folder's own limit
  if (wide.size() < kShortLimit || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
    return wide;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

Handle handle_of(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  // -2: a standard stream the program was started without (and, taken as a
  // handle, the calling thread's own).
  return handle == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

// A descriptor of the C runtime over the handle, which it owns from now on;
// -1 (the handle closed) when there is none.
int descriptor_of(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

// A second handle of the same open file (sharing its place in the file).
Handle duplicate(Handle handle) {
  HANDLE copy = nullptr;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return INVALID_HANDLE_VALUE;
  return copy;
}

void set_errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
}

const unsigned long kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_handle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flags) {
  const HANDLE handle =
      CreateFileW(system_name(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) set_errno_from(GetLastError());
  return handle;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  const HANDLE handle = handle_of(fd);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// A pipe whose writer has gone is at its end.
long long read_some(int fd, unsigned char* data, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
  if (ReadFile(handle_of(fd), data, chunk, &got, nullptr)) return got;
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void close_descriptor(int fd) {
  _close(fd);
}

bool delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

namespace {

// How a temporary is shared: others may delete it (the cleanup, while it is
// open) and read it, but no other may write it or open it alone.
constexpr DWORD kTemporaryShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kTemporaryAccess = GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC;

}  // namespace

// Held as a temporary is (kTemporaryShare), so that the cleanup can remove it
// while it is open.
int create_exclusively(const std::string& path) {
  return descriptor_of(
      open_handle(path, kTemporaryAccess, kTemporaryShare, CREATE_NEW, FILE_ATTRIBUTE_NORMAL),
      _O_WRONLY);
}

bool remove_name(const std::string& path) {
  return DeleteFileW(system_name(path).c_str()) != 0;
}

namespace {

// The old file's attributes a replacement keeps (read-only is refused before).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether two access lists hold the same entries in the same order.
bool same_access_list(const ACL* a, const ACL* b) {
  if (!a || !b) return a == b;
  return a->AclSize == b->AclSize && std::memcmp(a, b, a->AclSize) == 0;
}

// Gives a replacement the old file's access list where it differs from the
// one the folder gives a new file (entries of the file's own, a list that
// inherits nothing), as far as this user may: a list this user may not read
// or give stays as the folder gives it; any other failure is a failed write.
bool give_access_list(HANDLE handle, const std::string& old_name) {
  PACL old_acl = nullptr;
  PSECURITY_DESCRIPTOR old_descriptor = nullptr;
  const DWORD got = GetNamedSecurityInfoW(system_name(old_name).c_str(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION, nullptr, nullptr, &old_acl,
                                          nullptr, &old_descriptor);
  if (got != ERROR_SUCCESS) return got == ERROR_ACCESS_DENIED || got == ERROR_NOT_SUPPORTED;
  PACL new_acl = nullptr;
  PSECURITY_DESCRIPTOR new_descriptor = nullptr;
  DWORD set = GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &new_acl, nullptr, &new_descriptor);
  if (set == ERROR_SUCCESS && old_acl && !same_access_list(old_acl, new_acl)) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(old_descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    set = SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, old_acl, nullptr);
  }
  LocalFree(new_descriptor);
  LocalFree(old_descriptor);
  return set == ERROR_SUCCESS || set == ERROR_ACCESS_DENIED || set == ERROR_PRIVILEGE_NOT_HELD ||
         set == ERROR_NOT_SUPPORTED;
}

// Gives a replacement the old file's attributes and its access list. (The
// owner is this user's, as a new file's is on POSIX for a user other than
// root.)
bool give_attributes(HANDLE handle, const std::string& old_name, DWORD old_attributes) {
  FILE_BASIC_INFO basic{};
  const DWORD kept = old_attributes & kKeptAttributes;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) &&
         give_access_list(handle, old_name);
}

// Whether this run may write the existing file: not read-only, and its
// access list lets this user write it. A file another program holds is
// writable (its rename is tried again for a moment).
bool may_write(const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) return false;
  const HANDLE handle =
      open_handle(path, FILE_WRITE_DATA, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(handle);
  return true;
}

}  // namespace

std::optional<InputFile> InputFile::open(const std::string& path, Access access) {
  if (path.empty()) return std::nullopt;
  const HANDLE handle =
      open_handle(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (is_folder(handle) || (access == Access::Seekable && !is_disk_file(handle))) {
    CloseHandle(handle);
    return std::nullopt;
  }
  return adopt(descriptor_of(handle, _O_RDONLY));
}

bool InputFile::seek(std::uint64_t offset) {
  pos_ = len_ = 0;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle_of(fd_), to, nullptr, FILE_BEGIN) != 0;
}

std::uint64_t InputFile::size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_of(fd_), &size) || size.QuadPart < 0) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<InputFile> InputFile::adopt(int fd) {
  if (fd < 0) return std::nullopt;
  if (is_folder(handle_of(fd))) {
    _close(fd);
    return std::nullopt;
  }
  InputFile file;
  file.fd_ = fd;
  file.id_ = identity_of(handle_of(fd)).value_or(FileId{});
  file.buf_ = io_buffer(kReadBufferSize);
  return file;
}

// A device or pipe, written in place: compared with the input first. A name
// that is a file on a disk after all is not overwritten in place, and one
// that leads nowhere is not made.
OpenedOutput OutputFile::open_in_place(const std::string& path, std::string folder,
                                       const std::optional<FileId>& input_id) {
  OutputFile file;
  file.folder_ = std::move(folder);
  const HANDLE handle = open_handle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const bool disk = is_disk_file(handle);
  const std::optional<FileId> id = identity_of(handle);
  file.fd_ = descriptor_of(handle, _O_WRONLY);
  if (file.fd_ < 0) return {};
  if (input_id && id == input_id) return {std::nullopt, true};
  if (disk) return {};
  return {std::move(file)};
}

OpenedOutput OutputFile::open(const std::string& path, Mode mode, const InputFile* input) {
  if (path.empty()) return {};
  install_cleanup_hooks();
  const std::optional<FileId> input_id =
      input && input->id_ != FileId{} ? std::optional<FileId>(input->id_) : std::nullopt;
  const std::string path_folder = windows_folder_of(path);
  if (is_windows_device_name(path)) return open_in_place(path, path_folder, input_id);
  if (mode == Mode::NewOrReplace) {
    // Made at once where nothing is; anything there is replaced.
    if (auto made = make_new(path, path_folder)) return {std::move(made)};
    if (errno != EEXIST) return {};
  }
  const auto resolved = resolve_links(path);
  if (!resolved) return {};  // a link that leads nowhere
  const std::string& target = resolved->path;
  const Look& look = resolved->look;
  OutputFile file;
  file.folder_ = windows_folder_of(target);
  if (look.exists && look.folder) return {};
  // Devices and pipes cannot be replaced by a rename: they are written in place.
  if (look.exists && !look.disk_file) return open_in_place(path, file.folder_, input_id);
  if (look.exists && input_id && look.id == input_id) return {std::nullopt, true};
  if (look.exists && !may_write(target, look.attributes)) return {};

  const std::string base = windows_base_of(target);
  if (base.empty() || utf16_units(base) > kNameMax) return {};  // the rename could never succeed
  file.replaces_ = look.exists;
  const std::string prefix = windows_temporary_prefix(base);
  for (int attempt = 0;; ++attempt) {
    std::string name = windows_join(file.folder_, prefix + unique_letters());
    // A signal that ends the program between the creation and the
    // registration would leave the new file behind.
    const HeldSignals held;
    file.fd_ = descriptor_of(
        open_handle(name, kTemporaryAccess, kTemporaryShare, CREATE_NEW, FILE_ATTRIBUTE_NORMAL),
        _O_RDWR);
    if (file.fd_ < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      return {};
    }
    file.cleanup_slot_ = register_temporary(name.c_str());
    file.temporary_ = std::move(name);
    if (file.cleanup_slot_ < 0) {
      errno = EMFILE;
      return {};  // discarded: not made after all
    }
    break;
  }
  // A second handle holds the temporary to the end, after the file is closed.
  file.hold_fd_ = descriptor_of(duplicate(handle_of(file.fd_)), _O_RDONLY);
  if (file.hold_fd_ < 0) return {};
  if (look.exists && !give_attributes(handle_of(file.fd_), target, look.attributes)) return {};
  file.target_ = target;
  file.apart_from_ = input_id;
  return {std::move(file)};
}

OutputFile::Emptied OutputFile::make_target_empty() {
  if (temporary_.empty() || replaces_ || !durable_) return Emptied::Failed;
  const HANDLE made =
      open_handle(target_, GENERIC_WRITE, kShareAll, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (made == INVALID_HANDLE_VALUE) return errno == EEXIST ? Emptied::Appeared : Emptied::Failed;
  CloseHandle(made);
  durable_ = false;
  return Emptied::Made;
}

void OutputFile::discard() {
  const bool dropped = !made_.empty();  // a new file, written in place, that goes
  remove_made();
  if (!temporary_.empty()) {
    // Removed through a handle while one is open: the name that leads to it.
    const int open_fd = fd_ >= 0 ? fd_ : hold_fd_;
    const bool marked = open_fd >= 0 && delete_by_handle(handle_of(open_fd));
    if (fd_ >= 0) _close(std::exchange(fd_, -1));
    if (hold_fd_ >= 0) _close(std::exchange(hold_fd_, -1));
    if (!marked) remove_name(temporary_);
    release_temporary(cleanup_slot_);
    temporary_.clear();
  }
  if (fd_ >= 0) {
    if (!dropped) drain();  // written in place
    _close(std::exchange(fd_, -1));
  }
  // A second name made for an old file that was not replaced after all.
  if (!kept_.empty()) remove_name(std::exchange(kept_, std::string()));
  if (hold_fd_ >= 0) _close(std::exchange(hold_fd_, -1));
}

// A new file dropped before it was put in place: its name is removed through
// the open file (the name that still leads to it); once it is closed, as a
// signal removes it.
void OutputFile::remove_made() {
  if (made_.empty()) return;
  if (fd_ >= 0) {
    delete_by_handle(handle_of(fd_));
  } else {
    remove_name(made_);
  }
  forget_made();
}

bool OutputFile::finish() {
  if (fd_ < 0) return false;
  drain();
  bool ok = !failed_;
  if (!temporary_.empty() && durable_ && ok) ok = FlushFileBuffers(handle_of(fd_)) != 0;
  if (!ok) {
    discard();  // while it is open, so that a new file made here is known
    return false;
  }
  ok = _close(fd_) == 0;
  fd_ = -1;
  if (!ok) discard();
  finished_ = ok;
  return ok;
}

std::optional<InputFile> InputFile::standard_input() {
  return adopt(descriptor_of(duplicate(handle_of(0)), _O_RDONLY));
}

OutputFile OutputFile::standard_output() {
  return adopt(descriptor_of(duplicate(handle_of(1)), _O_WRONLY));
}

std::optional<SpoolFile> SpoolFile::make() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
  if (folder.empty()) {
    set_errno_from(GetLastError());
    return std::nullopt;
  }
  SpoolFile spool;
  for (int attempt = 0; spool.fd_ < 0; ++attempt) {
    const std::string name = to_utf8(folder) + ".spool." + unique_letters();
    spool.fd_ = descriptor_of(open_handle(name, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE),
                              _O_RDWR);
    if (spool.fd_ < 0 && (errno != EEXIST || attempt == 100)) return std::nullopt;
  }
  return spool;
}

OutputFile SpoolFile::writer() const {
  return OutputFile::adopt(descriptor_of(duplicate(handle_of(fd_)), _O_WRONLY));
}

std::optional<InputFile> SpoolFile::reader() const {
  // A duplicate shares the file's place: back to the start first.
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle_of(fd_), start, nullptr, FILE_BEGIN)) return std::nullopt;
  return InputFile::adopt(descriptor_of(duplicate(handle_of(fd_)), _O_RDONLY));
}

}  // namespace zt
