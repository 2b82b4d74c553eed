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

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "cleanup.h"
#include "utf16_win32.h"
#include "windows_names.h"

namespace zt {
namespace {

constexpr std::size_t kReadBufferSize = kBlockSize;
constexpr std::align_val_t kPageAlignment{kPageSize};

// A name as Windows takes it: UTF-8 where it is valid UTF-8, else bytes of
// the console's code page (a name typed at a prompt), else of the system's.
// A long name is given the "\\?\" form that lifts the old length limit.
std::wstring system_name(const std::string& path) {
  std::wstring wide;
  const int size = static_cast<int>(path.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0) > 0 ||
      path.empty()) {
    wide = to_utf16(path);
  } else {
    for (const UINT page : {GetConsoleCP(), GetACP()}) {
      const int n = page == 0 ? 0 : MultiByteToWideChar(page, 0, path.data(), size, nullptr, 0);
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

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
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
HANDLE duplicate(HANDLE handle) {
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_handle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE handle =
      CreateFileW(system_name(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) set_errno_from(GetLastError());
  return handle;
}

// A file's identity, or nullopt for a device, a pipe, or a file system that
// gives none.
std::optional<FileId> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  const FileId id{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  if (id.inode == 0) return std::nullopt;
  return id;
}

bool is_folder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_disk_file(HANDLE handle) {
  return GetFileType(handle) == FILE_TYPE_DISK && !is_folder(handle);
}

// What a name leads to now (links followed).
struct Look {
  bool exists = false;
  bool folder = false;
  bool disk_file = false;  // a file on a disk, not a folder, device or pipe
  DWORD attributes = 0;
  std::optional<FileId> id;
  std::optional<std::uint64_t> size;
};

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

// Whether the name now leads to the file of that identity.
bool leads_to(const std::string& path, const std::optional<FileId>& id) {
  return id && look_at(path).id == id;
}

// The name finally written and what is there: a symbolic link is followed to
// the file it leads to. A link that leads nowhere (dangling, a loop) is a
// name that cannot be written: nullopt.
struct Resolved {
  std::string path;
  Look look;
};

std::optional<Resolved> resolve_links(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(system_name(path).c_str());
  Resolved resolved{path, look_at(path)};
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return resolved;
  if (!resolved.look.exists) return std::nullopt;
  const HANDLE handle =
      open_handle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final_name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, final_name.data(),
                                      static_cast<DWORD>(final_name.size()), VOLUME_NAME_DOS);
  if (n >= final_name.size()) {
    final_name.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, final_name.data(), n + 1, VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (n == 0 || n >= final_name.size()) return std::nullopt;
  final_name.resize(n);
  resolved.path = to_utf8(final_name);
  return resolved;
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

// Up to `size` bytes; 0 at the end (a pipe whose writer has gone included),
// -1 on an error.
long long read_some(int fd, unsigned char* data, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
  if (ReadFile(handle_of(fd), data, chunk, &got, nullptr)) return got;
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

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

// A temporary is named "." + its target's name (cut so the whole stays a
// valid name: at most 255 UTF-16 units, cut between characters) + "." + six
// letters or digits.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kAround = 8;  // the dot before and ".XXXXXX" after
constexpr std::size_t kUniqueChars = 6;

std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string temporary_prefix(const std::string& target_name) {
  std::size_t end = 0;
  std::size_t units = 0;
  while (end < target_name.size()) {
    std::size_t next = end + 1;
    while (next < target_name.size() &&
           (static_cast<unsigned char>(target_name[next]) & 0xC0) == 0x80)
      ++next;
    units += static_cast<unsigned char>(target_name[end]) >= 0xF0 ? 2 : 1;
    if (units > kNameMax - kAround) break;
    end = next;
  }
  return "." + target_name.substr(0, end) + ".";
}

bool is_temporary_of(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueChars || !name.starts_with(prefix)) return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
}

// Six letters or digits, different at every call of every run.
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

// How a temporary is shared: others may delete it (the cleanup, while it is
// open) and read it, but no other may write it or open it alone.
constexpr DWORD kTemporaryShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kTemporaryAccess = GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC;

// Removes the open file's name now (a new file or temporary dropped while it
// is open: the name this handle leads to, whatever has happened to others).
bool delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

bool delete_name(const std::string& path) {
  return DeleteFileW(system_name(path).c_str()) != 0;
}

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

// The old file's attributes a replacement keeps (read-only is refused before).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives a replacement the old file's attributes and its access list, as far
// as this user may: an access list this user may not read or give is left as
// the folder gives a new file; any other failure is a failed write. (The
// owner is this user's, as a new file's is on POSIX for a user other than
// root.)
bool give_attributes(HANDLE handle, const std::string& old_name, DWORD old_attributes) {
  FILE_BASIC_INFO basic{};
  const DWORD kept = old_attributes & kKeptAttributes;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got = GetNamedSecurityInfoW(system_name(old_name).c_str(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                          nullptr, &descriptor);
  if (got != ERROR_SUCCESS) return got == ERROR_ACCESS_DENIED || got == ERROR_NOT_SUPPORTED;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD set =
      acl ? SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, acl, nullptr)
          : ERROR_SUCCESS;
  LocalFree(descriptor);
  return set == ERROR_SUCCESS || set == ERROR_ACCESS_DENIED || set == ERROR_PRIVILEGE_NOT_HELD ||
         set == ERROR_NOT_SUPPORTED;
}

// Whether this run may write the existing file: not read-only, and its
// access list lets this user write it. A file another program holds is
// writable (its rename is tried again for a moment).
bool may_write(const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) return false;
  const HANDLE handle = open_handle(path, FILE_WRITE_DATA, kShareAll, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(handle);
  return true;
}

// A rename over a name that another program holds open (a reader, a virus
// scanner, an indexer) fails until it lets go: tried again for about a
// second, then given up.
constexpr int kRenameTries = 20;
constexpr DWORD kRenamePauseMs = 50;

bool rename_replacing(const std::string& from, const std::string& to) {
  const std::wstring wfrom = system_name(from);
  const std::wstring wto = system_name(to);
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kRenameTries) {
      set_errno_from(error);
      return false;
    }
    Sleep(kRenamePauseMs);
  }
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

}  // namespace

void FreePageAligned::operator()(unsigned char* bytes) const {
  ::operator delete[](bytes, kPageAlignment);
}

IoBuffer io_buffer(std::size_t size) {
  return IoBuffer(static_cast<unsigned char*>(::operator new[](size, kPageAlignment)));
}

std::optional<InputFile> InputFile::open(const std::string& path, Access access) {
  if (path.empty()) return std::nullopt;
  const HANDLE handle = open_handle(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (is_folder(handle) || (access == Access::Seekable && !is_disk_file(handle))) {
    CloseHandle(handle);
    return std::nullopt;
  }
  return adopt(descriptor_of(handle, _O_RDONLY));
}

InputFile::InputFile(InputFile&& other) noexcept {
  *this = std::move(other);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    id_ = other.id_;
    buf_ = std::move(other.buf_);
    pos_ = std::exchange(other.pos_, 0);
    len_ = std::exchange(other.len_, 0);
    failed_ = other.failed_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) _close(fd_);
}

int InputFile::refill() {
  if (fd_ < 0 || failed_) return -1;
  const long long n = read_some(fd_, buf_.get(), kReadBufferSize);
  if (n < 0) failed_ = true;
  if (n <= 0) return -1;
  pos_ = 1;
  len_ = static_cast<std::size_t>(n);
  return buf_[0];
}

std::size_t InputFile::read(std::span<unsigned char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (pos_ == len_) {
      if (refill() < 0) break;
      pos_ = 0;
    }
    const std::size_t n = std::min(out.size() - done, len_ - pos_);
    std::memcpy(out.data() + done, buf_.get() + pos_, n);
    pos_ += n;
    done += n;
  }
  return done;
}

std::span<const unsigned char> InputFile::next_block() {
  if (pos_ == len_) {
    if (refill() < 0) return {};
    pos_ = 0;
  }
  const std::span<const unsigned char> block(buf_.get() + pos_, len_ - pos_);
  pos_ = len_;
  return block;
}

std::size_t InputFile::read_block(std::span<unsigned char> out) {
  const std::size_t held = std::min(out.size(), len_ - pos_);
  if (held > 0) std::memcpy(out.data(), buf_.get() + pos_, held);
  pos_ += held;
  std::size_t done = held;
  while (done < out.size() && fd_ >= 0 && !failed_) {
    const long long n = read_some(fd_, out.data() + done, out.size() - done);
    if (n < 0) failed_ = true;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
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

std::optional<OutputFile> OutputFile::create(const std::string& path, Mode mode) {
  return std::move(open(path, mode, nullptr).file);
}

OpenedOutput OutputFile::create_apart_from(const std::string& path, Mode mode,
                                           const InputFile& input) {
  return open(path, mode, &input);
}

// A device or pipe, written in place: compared with the input first. A name
// that is a file on a disk after all is not overwritten in place, and one
// that leads nowhere is not made.
OpenedOutput OutputFile::open_in_place(const std::string& path, std::string folder,
                                       const std::optional<FileId>& input_id) {
  OutputFile file;
  file.folder_ = std::move(folder);
  const HANDLE handle =
      open_handle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const bool disk = is_disk_file(handle);
  const std::optional<FileId> id = identity_of(handle);
  file.fd_ = descriptor_of(handle, _O_WRONLY);
  if (file.fd_ < 0) return {};
  if (input_id && id == input_id) return {std::nullopt, true};
  if (disk) return {};
  return {std::move(file)};
}

// A name where nothing is yet, made under that name at once (exclusively: so
// it is known to be new, not the input) and registered for removal; nullopt
// with errno set when it cannot be made (EMFILE when it cannot be
// registered).
std::optional<OutputFile> OutputFile::make_new(const std::string& target, std::string folder) {
  OutputFile file;
  file.folder_ = std::move(folder);
  file.durable_ = false;
  // A signal between the creation and the registration would leave it behind.
  const HeldSignals held;
  file.fd_ =
      descriptor_of(open_handle(target, kTemporaryAccess, kTemporaryShare, CREATE_NEW), _O_WRONLY);
  if (file.fd_ < 0) return std::nullopt;
  file.made_ = target;
  file.cleanup_slot_ = register_temporary(target.c_str());
  if (file.cleanup_slot_ < 0) {
    file.discard();  // no room in the cleanup's table: a signal would leave it behind
    errno = EMFILE;
    return std::nullopt;
  }
  return file;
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
  if (!look.exists && mode == Mode::CreateOrReplace) {
    const HANDLE made = open_handle(target, GENERIC_WRITE, kShareAll, CREATE_NEW);
    if (made == INVALID_HANDLE_VALUE) return {std::nullopt, false, errno == EEXIST};
    CloseHandle(made);
  }
  file.durable_ = look.exists || mode != Mode::CreateOrReplace;
  const std::string prefix = temporary_prefix(base);
  for (int attempt = 0;; ++attempt) {
    std::string name = windows_join(file.folder_, prefix + unique_letters());
    // A signal that ends the program between the creation and the
    // registration would leave the new file behind.
    const HeldSignals held;
    file.fd_ =
        descriptor_of(open_handle(name, kTemporaryAccess, kTemporaryShare, CREATE_NEW), _O_RDWR);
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

OutputFile::OutputFile(OutputFile&& other) noexcept {
  *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    buf_ = std::move(other.buf_);
    room_ = std::exchange(other.room_, 0);
    len_ = std::exchange(other.len_, 0);
    failed_ = other.failed_;
    finished_ = std::exchange(other.finished_, false);
    folder_ = std::move(other.folder_);
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, std::string());
    hold_fd_ = std::exchange(other.hold_fd_, -1);
    kept_ = std::exchange(other.kept_, std::string());
    had_old_ = other.had_old_;
    cleanup_slot_ = std::exchange(other.cleanup_slot_, -1);
    made_ = std::exchange(other.made_, std::string());
    durable_ = other.durable_;
    apart_from_ = other.apart_from_;
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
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
    if (!marked) delete_name(temporary_);
    release_temporary(cleanup_slot_);
    temporary_.clear();
  }
  if (fd_ >= 0) {
    if (!dropped) drain();  // written in place
    _close(std::exchange(fd_, -1));
  }
  // A second name made for an old file that was not replaced after all.
  if (!kept_.empty()) delete_name(std::exchange(kept_, std::string()));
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
    delete_name(made_);
  }
  forget_made();
}

// The new file is in place: no longer removed, at a signal or when dropped.
void OutputFile::forget_made() {
  if (made_.empty()) return;
  release_temporary(std::exchange(cleanup_slot_, -1));
  made_.clear();
}

void OutputFile::drain() {
  if (!failed_ && len_ > 0 && !write_all(fd_, buf_.get(), len_)) failed_ = true;
  len_ = 0;
}

// A file written only through write_through() (each piece of a cut file)
// never needs the buffer: it is made when the first byte is buffered.
void OutputFile::make_room() {
  if (buf_) {
    drain();
    return;
  }
  buf_ = io_buffer(kBufferSize);
  room_ = kBufferSize;
}

void OutputFile::write(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return;
  if (bytes.size() >= kBufferSize) {
    drain();
    if (!failed_ && !write_all(fd_, bytes.data(), bytes.size())) failed_ = true;
    return;
  }
  if (len_ + bytes.size() > room_) make_room();
  std::memcpy(buf_.get() + len_, bytes.data(), bytes.size());
  len_ += bytes.size();
}

void OutputFile::write_through(std::span<const unsigned char> bytes) {
  drain();
  if (!failed_ && !bytes.empty() && !write_all(fd_, bytes.data(), bytes.size())) failed_ = true;
}

void OutputFile::write(std::string_view text) {
  write({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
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

bool OutputFile::commit() {
  OutputFile* self = this;
  return finish() && put_in_place(std::span(&self, 1));
}

// Windows cannot exchange two names: the old file is kept under a second name
// instead (keep_old_file).
OutputFile::Placed OutputFile::exchange_names() {
  if (apart_from_ && leads_to(target_, apart_from_)) return Placed::Refused;
  return Placed::Failed;
}

// The old file gets a second name (a hard link beside it, of a temporary's
// form, so that a run killed meanwhile leaves only a leftover to clear)
// before the change's first rename. A file system without hard links (FAT)
// keeps none.
void OutputFile::keep_old_file() {
  const Look old = look_at(target_);
  had_old_ = old.exists;
  if (!had_old_ || !old.disk_file || !kept_.empty()) return;
  const std::string prefix = temporary_prefix(windows_base_of(target_));
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = windows_join(folder_, prefix + unique_letters());
    if (CreateHardLinkW(system_name(name).c_str(), system_name(target_).c_str(), nullptr)) {
      kept_ = std::move(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return;
  }
}

OutputFile::Placed OutputFile::rename_over() {
  if (!rename_replacing(temporary_, target_)) return Placed::Failed;
  // No longer a temporary to keep from a run clearing leftovers; held open,
  // the new file could not be renamed over again if the change is taken back.
  if (hold_fd_ >= 0) _close(std::exchange(hold_fd_, -1));
  if (!kept_.empty()) return Placed::Kept;
  return had_old_ ? Placed::Replaced : Placed::Created;
}

void OutputFile::take_back(Placed how) {
  // The old file's second name goes back over the target. (If even that
  // fails, the second name is left as it is: it is the old file's only one.)
  if (how == Placed::Kept) {
    rename_replacing(kept_, target_);
    kept_.clear();
    return;
  }
  // A new name is taken back; a file system without hard links has lost the
  // old file of a Replaced target, which nothing can take back.
  if (how == Placed::Created) rename_replacing(target_, temporary_);
}

bool put_in_place(std::span<OutputFile* const> files, std::size_t* failed) {
  auto fail = [&](std::size_t index) {
    if (failed) *failed = index;
    for (OutputFile* file : files) file->discard();
    return false;
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->finished_) return fail(i);
    for (std::size_t j = 0; j < i; ++j) {
      // Two replacements of one file would leave one of them lost.
      if (!files[i]->temporary_.empty() && !files[j]->temporary_.empty() &&
          same_place(files[i]->target_, files[j]->target_))
        return fail(i);
    }
  }
  std::optional<HeldSignals> held;
  if (std::any_of(files.begin(), files.end(),
                  [](const OutputFile* f) { return !f->temporary_.empty(); }))
    held.emplace();
  std::vector<OutputFile::Placed> placed(files.size(), OutputFile::Placed::Failed);
  const auto take_back_before = [&](std::size_t end) {
    for (std::size_t j = end; j-- > 0;) {
      if (!files[j]->temporary_.empty()) files[j]->take_back(placed[j]);
    }
  };
  // Every old file that a later failure could need to take back gets its
  // second name first, so that nothing but the renames themselves comes
  // between the renames. The last rename has nothing after it to fail (and a
  // second name of a file that another program holds could not be removed).
  std::size_t last = files.size();
  while (last > 0 && files[last - 1]->temporary_.empty()) --last;
  for (std::size_t i = 0; i + 1 < last; ++i) {
    if (!files[i]->temporary_.empty()) files[i]->keep_old_file();
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->temporary_.empty()) continue;  // written in place
    placed[i] = files[i]->exchange_names();
    if (placed[i] == OutputFile::Placed::Failed) placed[i] = files[i]->rename_over();
    if (placed[i] == OutputFile::Placed::Failed || placed[i] == OutputFile::Placed::Refused) {
      take_back_before(i);
      return fail(i);
    }
  }
  for (OutputFile* file : files) {
    file->forget_made();
    if (file->temporary_.empty()) continue;
    if (!file->kept_.empty()) delete_name(std::exchange(file->kept_, std::string()));
    release_temporary(file->cleanup_slot_);
    file->temporary_.clear();
    if (file->hold_fd_ >= 0) _close(std::exchange(file->hold_fd_, -1));
  }
  return true;
}

void OutputFile::remove_leftovers() const {
  if (temporary_.empty()) return;
  const std::string prefix = temporary_prefix(windows_base_of(target_));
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

bool same_file(const std::string& a, const std::string& b) {
  // A device has no identity: two names of one device are one file.
  const bool a_device = is_windows_device_name(a);
  if (a_device || is_windows_device_name(b)) {
    const auto stem = [](const std::string& path) {
      std::string base = windows_base_of(path);
      base = base.substr(0, base.find_first_of(".: "));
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
  const HANDLE handle = open_handle(path, 0, kShareAll, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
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

OutputFile OutputFile::adopt(int fd) {
  OutputFile file;
  file.fd_ = fd;
  file.failed_ = fd < 0;
  return file;
}

std::optional<InputFile> InputFile::standard_input() {
  return adopt(descriptor_of(duplicate(GetStdHandle(STD_INPUT_HANDLE)), _O_RDONLY));
}

OutputFile OutputFile::standard_output() {
  return adopt(descriptor_of(duplicate(GetStdHandle(STD_OUTPUT_HANDLE)), _O_WRONLY));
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

SpoolFile::SpoolFile(SpoolFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) _close(fd_);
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

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
  if (path != "-") return look_at(path).size;
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  LARGE_INTEGER size{};
  if (!is_disk_file(handle) || !GetFileSizeEx(handle, &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace zt
