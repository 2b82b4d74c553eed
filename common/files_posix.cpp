#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "cleanup.h"
#include "files_posix.h"

namespace zt {
namespace {

constexpr std::size_t kReadBufferSize = kBlockSize;
constexpr std::align_val_t kPageAlignment{kPageSize};

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The most links Linux follows in one name (MAXSYMLINKS); a longer chain is
// a name that cannot be used. The system's own limit is asked first (ELOOP).
constexpr int kMaxLinks = 40;

struct Resolved {
  std::string path;     // the name finally written
  bool exists = false;  // it leads to a file now, described by st
  struct stat st {};
};

// Follows a chain of symbolic links to the name that is finally written,
// which need not exist yet (a dangling link is followed too); nullopt for a
// loop or a chain the system would not follow.
std::optional<Resolved> resolve_links(std::string path) {
  Resolved resolved;
  struct stat st {};
  bool there = lstat(path.c_str(), &st) == 0;
  if (!there && errno == ELOOP) return std::nullopt;
  if (!there || !S_ISLNK(st.st_mode)) {  // no link (a new name among them): one look
    resolved.exists = there;
    resolved.st = st;
    resolved.path = std::move(path);
    return resolved;
  }
  // The system's own limit is asked first (ELOOP), then the chain followed.
  if (stat(path.c_str(), &resolved.st) != 0 && errno == ELOOP) return std::nullopt;
  for (int followed = 0;; ++followed) {
    if (followed == kMaxLinks) return std::nullopt;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() == '/') {
      path = std::move(target);
    } else {
      path = parent_of(path).append("/").append(target);
    }
    there = lstat(path.c_str(), &st) == 0;
    if (!there && errno == ELOOP) return std::nullopt;
    if (!there || !S_ISLNK(st.st_mode)) {
      resolved.exists = stat(path.c_str(), &resolved.st) == 0;
      resolved.path = std::move(path);
      return resolved;
    }
  }
}

std::string base_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the name now leads to the file of that identity.
bool leads_to(const std::string& path, const std::optional<FileId>& id) {
  struct stat st {};
  return id && stat(path.c_str(), &st) == 0 && id_of(st) == *id;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

mode_t creation_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A temporary is named "." + its target's name (cut so the whole stays a
// valid name) + "." + six letters or digits, as mkostemp makes them.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kAround = 8;  // the dot before and ".XXXXXX" after
constexpr std::size_t kUniqueChars = 6;

std::string temporary_prefix(const std::string& target_name) {
  return "." + target_name.substr(0, kNameMax - kAround) + ".";
}

bool is_temporary_of(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueChars || !name.starts_with(prefix)) return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
}

// A temporary is its run's own once the run holds its lock and the name still
// leads to it: a run clearing leftovers removes only a temporary whose lock it
// can take, and it may have taken this one just before. (On a file system
// without locks nothing is cleared away either.)
bool hold_as_own(int fd, const std::string& name) {
  int locked;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  struct stat named {
  }, opened{};
  return lstat(name.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
         id_of(named) == id_of(opened);
}

// A leftover temporary is removed only as a regular file that no running
// program holds and that its name still leads to.
void remove_leftover(int folder, const std::string& name) {
  struct stat named {
  }, opened{};
  if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
    return;
  const int fd =
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (fstat(fd, &opened) == 0 && id_of(opened) == id_of(named) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      id_of(named) == id_of(opened))
    unlinkat(folder, name.c_str(), 0);
  ::close(fd);
}

// Whether this run may remove a name of that file from the folder: in a
// sticky folder only the file's owner, the folder's or root may.
bool may_remove(const std::string& folder, const struct stat& file) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  const uid_t self = geteuid();
  return !(st.st_mode & S_ISVTX) || self == 0 || file.st_uid == self || st.st_uid == self;
}

// Gives a replacement the old file's owner, group and mode, or a new file the
// mode a new file gets. Root gives the owner back; another user cannot give a
// file away and keeps it as their own (with the old group where they may). A
// file system that refuses a new file's mode (vfat, whose modes come from its
// mount) leaves it as that file system makes it.
bool give_attributes(int fd, const struct stat* old) {
  if (!old) return fchmod(fd, creation_mode()) == 0 || errno == EPERM;
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
      fchown(fd, old->st_uid, old->st_gid) != 0) {
    if (errno != EPERM || geteuid() == 0) return false;
    if (fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 && errno != EPERM) return false;
  }
  // After the owner, whose change may clear the set-id bits.
  return fchmod(fd, old->st_mode & 07777) == 0;
}

// Makes the renames in a folder durable. A folder that may be written but not
// read cannot be opened: its whole file system is synced instead, through a
// file of the change. A file system that cannot sync a folder (EINVAL) has
// nothing more to give.
bool sync_folder(const std::string& folder, int file_fd) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != EACCES || file_fd < 0) return false;
    return sync_file_system_of(file_fd);
  }
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

}  // namespace

void FreePageAligned::operator()(unsigned char* bytes) const {
  ::operator delete[](bytes, kPageAlignment);
}

IoBuffer io_buffer(std::size_t size) {
  return IoBuffer(static_cast<unsigned char*>(::operator new[](size, kPageAlignment)));
}

std::optional<InputFile> InputFile::open(const std::string& path, Access access) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
  // A stream reader waits for the writer, as every reader of a pipe does; a
  // FIFO opened without waiting would read as empty until its writer came.
  const int wait_flag = access == Access::Stream ? 0 : O_NONBLOCK;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | wait_flag);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const bool usable = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) &&
                      (access == Access::Stream || S_ISREG(st.st_mode));
  if (!usable) {
    ::close(fd);
    return std::nullopt;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  InputFile file;
  file.fd_ = fd;
  file.id_ = id_of(st);
  file.buf_ = io_buffer(kReadBufferSize);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept {
  *this = std::move(other);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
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
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::refill() {
  if (fd_ < 0 || failed_) return -1;
  ssize_t n;
  do {
    n = ::read(fd_, buf_.get(), kReadBufferSize);
  } while (n < 0 && errno == EINTR);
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
    const ssize_t n = ::read(fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool InputFile::seek(std::uint64_t offset) {
  pos_ = len_ = 0;
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t InputFile::size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<OutputFile> OutputFile::create(const std::string& path, Mode mode) {
  return std::move(open(path, mode, nullptr).file);
}

OpenedOutput OutputFile::create_apart_from(const std::string& path, Mode mode,
                                           const InputFile& input) {
  return open(path, mode, &input);
}

// A device or FIFO, written in place: it is opened as the system follows the
// name and compared with the input first. One that has become a regular file
// meanwhile is not overwritten in place, and one that has gone is not made.
OpenedOutput OutputFile::open_in_place(const std::string& path, std::string folder,
                                       const std::optional<FileId>& input_id) {
  OutputFile file;
  file.folder_ = std::move(folder);
  file.fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file.fd_ < 0) return {};
  struct stat opened {};
  if (fstat(file.fd_, &opened) != 0) return {};
  if (input_id && id_of(opened) == *input_id) return {std::nullopt, true};
  if (S_ISREG(opened.st_mode)) return {};
  return {std::move(file)};
}

// A name where nothing is yet, made under that name at once (exclusively: so
// it is known to be new, not the input; a link there, dangling or not, is
// EEXIST) and registered for removal; nullopt with errno set when it cannot
// be made (EMFILE when it cannot be registered).
std::optional<OutputFile> OutputFile::make_new(const std::string& target, std::string folder) {
  OutputFile file;
  file.folder_ = std::move(folder);
  file.durable_ = false;
  // A signal between the creation and the registration would leave it behind.
  const HeldSignals held;
  file.fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file.fd_ < 0) return std::nullopt;
  file.made_ = target;
  file.cleanup_slot_ = register_temporary(target.c_str());
  if (file.cleanup_slot_ < 0) {
    // No room in the cleanup's table: a signal would leave it behind.
    file.discard();
    errno = EMFILE;
    return std::nullopt;
  }
  return file;
}

OpenedOutput OutputFile::open(const std::string& path, Mode mode, const InputFile* input) {
  if (path.empty()) return {};
  install_cleanup_hooks();
  const std::optional<FileId> input_id = input ? std::optional<FileId>(input->id_) : std::nullopt;
  if (mode == Mode::NewOrReplace) {
    // Made at once where nothing is, not even a link; anything there (a
    // file that has appeared since the caller looked included) is replaced.
    if (auto made = make_new(path, parent_of(path))) return {std::move(made)};
    if (errno != EEXIST) return {};
  }
  const auto resolved = resolve_links(path);
  if (!resolved) return {};  // a link loop
  const std::string& target = resolved->path;
  OutputFile file;
  file.folder_ = parent_of(target);
  const struct stat& st = resolved->st;
  const bool exists = resolved->exists;
  if (exists && S_ISDIR(st.st_mode)) return {};
  // Devices and FIFOs cannot be replaced by a rename: they are written in place.
  if (exists && !S_ISREG(st.st_mode)) return open_in_place(path, file.folder_, input_id);
  if (exists && input_id && id_of(st) == *input_id) return {std::nullopt, true};
  if (exists && access(target.c_str(), W_OK) != 0) return {};

  const std::string base = base_of(target);
  if (base.empty() || base.size() > kNameMax) return {};  // the rename could never succeed
  if (!exists && mode == Mode::CreateOrReplace) {
    const int made = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made < 0) return {std::nullopt, false, errno == EEXIST};
    ::close(made);
  }
  file.durable_ = exists || mode != Mode::CreateOrReplace;
  const std::string prefix = file.folder_ + "/" + temporary_prefix(base);
  for (int attempt = 0;; ++attempt) {
    std::string pattern = prefix + std::string(kUniqueChars, 'X');
    {
      // A signal that ends the program between the creation and the
      // registration would leave the new file behind.
      const HeldSignals held;
      file.fd_ = mkostemp(pattern.data(), O_CLOEXEC);
      if (file.fd_ < 0) return {};
      file.cleanup_slot_ = register_temporary(pattern.c_str());
      if (file.cleanup_slot_ < 0) {
        unlink(pattern.c_str());  // as above: not made after all
        errno = EMFILE;
        return {};
      }
    }
    if (hold_as_own(file.fd_, pattern)) {
      file.temporary_ = std::move(pattern);
      break;
    }
    // Cleared away as a leftover before it was held: the name is no longer ours.
    release_temporary(std::exchange(file.cleanup_slot_, -1));
    ::close(std::exchange(file.fd_, -1));
    if (attempt == 8) return {};
  }
  // The lock stays with the temporary until it is in place.
  file.hold_fd_ = fcntl(file.fd_, F_DUPFD_CLOEXEC, 0);
  if (file.hold_fd_ < 0 || !give_attributes(file.fd_, exists ? &st : nullptr)) return {};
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
  remove_made();
  if (fd_ >= 0) {
    if (temporary_.empty()) drain();
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    release_temporary(cleanup_slot_);
    temporary_.clear();
  }
  // A second name made for an old file that was not replaced after all.
  if (!kept_.empty()) unlink(std::exchange(kept_, std::string()).c_str());
  if (hold_fd_ >= 0) ::close(std::exchange(hold_fd_, -1));
}

// A new file dropped before it was put in place: its name is removed if it
// still leads to this file. Once the file is closed (a close that failed, a
// change whose other file failed) the name is removed as a signal removes it.
void OutputFile::remove_made() {
  if (made_.empty()) return;
  struct stat named {};
  struct stat opened {};
  if (fd_ < 0 || (lstat(made_.c_str(), &named) == 0 && fstat(fd_, &opened) == 0 &&
                  id_of(named) == id_of(opened)))
    unlink(made_.c_str());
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
  if (bytes.empty()) return;  // its data() may be null, which memcpy must not see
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
  if (!temporary_.empty() && durable_ && ok) ok = fsync(fd_) == 0;
  if (!ok) {
    discard();  // while it is open, so that a new file made here is known
    return false;
  }
  ok = ::close(fd_) == 0;
  fd_ = -1;
  if (!ok) discard();
  finished_ = ok;
  return ok;
}

bool OutputFile::commit() {
  OutputFile* self = this;
  return finish() && put_in_place(std::span(&self, 1));
}

OutputFile::Placed OutputFile::exchange_names() {
  // The name may have been changed to lead to the input since the file was
  // started: the input is never what a replacement is renamed over.
  if (apart_from_ && leads_to(target_, apart_from_)) return Placed::Refused;
  // Exchanging the names keeps the old file (now under the temporary's name)
  // until every file of the change is in place, so a later failure can put it
  // back.
  if (swap_names(temporary_, target_)) {
    struct stat old {};
    if (lstat(temporary_.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
      // A folder took the name meanwhile: a rename would have been refused.
      take_back(Placed::Exchanged);
      return Placed::Refused;
    }
    return Placed::Exchanged;
  }
  return Placed::Failed;  // errno says why
}

// Where the names cannot be exchanged, the old file gets a second name (a
// hard link beside it, of a temporary's form, so that a run killed meanwhile
// leaves only a leftover to clear) before the change's first rename.
void OutputFile::keep_old_file() {
  struct stat old {};
  had_old_ = !(lstat(target_.c_str(), &old) != 0 && errno == ENOENT);
  if (!had_old_ || !S_ISREG(old.st_mode) || !may_remove(folder_, old) || !kept_.empty()) return;
  const std::string prefix = folder_ + "/" + temporary_prefix(base_of(target_));
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = prefix + std::string(kUniqueChars, 'X');
    const int reserved = mkostemp(name.data(), O_CLOEXEC);
    if (reserved < 0) return;
    ::close(reserved);
    unlink(name.c_str());  // the link takes the name just made
    if (link(target_.c_str(), name.c_str()) == 0) {
      kept_ = std::move(name);
      return;
    }
    if (errno != EEXIST) return;
  }
}

OutputFile::Placed OutputFile::rename_over() {
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return Placed::Failed;
  if (!kept_.empty()) return Placed::Kept;
  return had_old_ ? Placed::Replaced : Placed::Created;
}

void OutputFile::take_back(Placed how) {
  if (how == Placed::Exchanged) {
    swap_names(temporary_, target_);
    return;
  }
  // The old file's second name goes back over the target. (If even that
  // fails, the second name is left as it is: it is the old file's only one.)
  if (how == Placed::Kept) {
    rename(kept_.c_str(), target_.c_str());
    kept_.clear();
    return;
  }
  // A new name is taken back; a file system that can neither exchange names
  // nor give a file a second name has lost the old file of a Replaced
  // target, which nothing can take back.
  if (how == Placed::Created) rename(target_.c_str(), temporary_.c_str());
}

namespace {

// Whether two names that need not exist name one entry of one folder.
bool same_place(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return base_of(a) == base_of(b) && stat(parent_of(a).c_str(), &sa) == 0 &&
         stat(parent_of(b).c_str(), &sb) == 0 && id_of(sa) == id_of(sb);
}

}  // namespace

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
  // The renames, with the ending signals held (files written in place have
  // none: a piece of a cut file, say).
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
  bool kept = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->temporary_.empty()) continue;  // written in place
    placed[i] = files[i]->exchange_names();
    if (placed[i] == OutputFile::Placed::Failed) {
      // A new name (ENOENT) needs no second name. Otherwise the old files get
      // theirs all at once, so that nothing but the renames themselves comes
      // between the renames.
      const std::size_t end = !kept && errno != ENOENT ? files.size() : i + 1;
      for (std::size_t j = i; j < end; ++j) {
        if (!files[j]->temporary_.empty()) files[j]->keep_old_file();
      }
      kept = kept || end > i + 1;
      placed[i] = files[i]->rename_over();
    }
    if (placed[i] == OutputFile::Placed::Failed || placed[i] == OutputFile::Placed::Refused) {
      take_back_before(i);
      return fail(i);
    }
  }
  // Each folder is synced once; one that cannot be takes the change back, as
  // the old files are still at hand.
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OutputFile& file = *files[i];
    if (file.temporary_.empty() || !file.durable_ ||
        std::find(folders.begin(), folders.end(), file.folder_) != folders.end())
      continue;
    folders.push_back(file.folder_);
    if (!sync_folder(file.folder_, file.hold_fd_)) {
      take_back_before(files.size());
      return fail(i);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    OutputFile* const file = files[i];
    file->forget_made();
    if (file->temporary_.empty()) continue;
    // After an exchange the old file holds the temporary's name.
    if (placed[i] == OutputFile::Placed::Exchanged) unlink(file->temporary_.c_str());
    if (!file->kept_.empty()) unlink(std::exchange(file->kept_, std::string()).c_str());
    release_temporary(file->cleanup_slot_);
    file->temporary_.clear();
    if (file->hold_fd_ >= 0) ::close(std::exchange(file->hold_fd_, -1));
  }
  return true;
}

void OutputFile::remove_leftovers() const {
  if (temporary_.empty()) return;
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // a folder that cannot be read: nothing can be looked for
  DIR* const listing = fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  const std::string prefix = temporary_prefix(base_of(target_));
  const std::string own = base_of(temporary_);
  std::vector<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != own && is_temporary_of(name, prefix)) found.emplace_back(name);
  }
  for (const std::string& name : found) remove_leftover(dirfd(listing), name);
  closedir(listing);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool a_exists = stat(a.c_str(), &sa) == 0;
  const bool b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists != b_exists) return false;
  // Neither exists yet: where would each be written?
  const auto ra = resolve_links(a);
  const auto rb = resolve_links(b);
  if (!ra || !rb) return false;  // a link loop is never written
  if (same_place(ra->path, rb->path)) return true;
  std::error_code ea, eb;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(ra->path, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(rb->path, eb), eb);
  return !ea && !eb && pa == pb;
}

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::optional<InputFile> InputFile::adopt(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  InputFile file;
  file.fd_ = fd;
  file.id_ = id_of(st);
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
  return adopt(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
}

OutputFile OutputFile::standard_output() {
  return adopt(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
}

std::optional<SpoolFile> SpoolFile::make() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/.spool.XXXXXX";
  SpoolFile spool;
  spool.fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (spool.fd_ < 0) return std::nullopt;
  unlink(pattern.c_str());
  return spool;
}

SpoolFile::SpoolFile(SpoolFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFile SpoolFile::writer() const {
  return OutputFile::adopt(fcntl(fd_, F_DUPFD_CLOEXEC, 3));
}

std::optional<InputFile> SpoolFile::reader() const {
  // A duplicate shares the file's place: back to the start first.
  if (lseek(fd_, 0, SEEK_SET) != 0) return std::nullopt;
  return InputFile::adopt(fcntl(fd_, F_DUPFD_CLOEXEC, 3));
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
  struct stat st {};
  const int got = path == "-" ? fstat(STDIN_FILENO, &st) : stat(path.c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace zt
