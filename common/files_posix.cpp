#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "cleanup.h"
#include "ending_signals.h"
#include "files_posix.h"
#include "files_system.h"
#include "temporaries.h"

namespace zt {
namespace {

mode_t creation_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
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

}  // namespace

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

long long read_some(int fd, unsigned char* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

void close_descriptor(int fd) {
  ::close(fd);
}

// A link there, dangling or not, is EEXIST.
int create_exclusively(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool remove_name(const std::string& path) {
  return unlink(path.c_str()) == 0;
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

bool InputFile::seek(std::uint64_t offset) {
  pos_ = len_ = 0;
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t InputFile::size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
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
  file.replaces_ = exists;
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

OutputFile::Emptied OutputFile::make_target_empty() {
  if (temporary_.empty() || replaces_ || !durable_) return Emptied::Failed;
  const int made = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (made < 0) return errno == EEXIST ? Emptied::Appeared : Emptied::Failed;
  ::close(made);
  durable_ = false;
  return Emptied::Made;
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

OutputFile SpoolFile::writer() const {
  return OutputFile::adopt(fcntl(fd_, F_DUPFD_CLOEXEC, 3));
}

std::optional<InputFile> SpoolFile::reader() const {
  // A duplicate shares the file's place: back to the start first.
  if (lseek(fd_, 0, SEEK_SET) != 0) return std::nullopt;
  return InputFile::adopt(fcntl(fd_, F_DUPFD_CLOEXEC, 3));
}

}  // namespace zt
