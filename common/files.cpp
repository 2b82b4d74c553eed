#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "cleanup.h"

namespace zt {
namespace {

constexpr std::size_t kReadBufferSize = 1 << 18;

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows a chain of symbolic links to the name that is finally written,
// which need not exist yet.
std::string resolve_links(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() == '/') {
      path = std::move(target);
    } else {
      path = parent_of(path).append("/").append(target);
    }
  }
  return path;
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

}  // namespace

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
  file.buf_ = std::make_unique_for_overwrite<unsigned char[]>(kReadBufferSize);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept {
  *this = std::move(other);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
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
  if (path.empty()) return std::nullopt;
  install_cleanup_hooks();
  OutputFile file;
  file.buf_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
  const std::string target = resolve_links(path);
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return std::nullopt;
  // Devices and FIFOs cannot be replaced by a rename: they are written in place.
  if (mode == Mode::Truncate || (exists && !S_ISREG(st.st_mode))) {
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd_ < 0) return std::nullopt;
    return file;
  }
  if (exists && access(target.c_str(), W_OK) != 0) return std::nullopt;

  // "." + name + ".XXXXXX" must itself be a valid name: a long name is cut.
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kAround = 8;  // the dot before and ".XXXXXX" after
  const auto slash = target.rfind('/');
  const std::string base = (slash == std::string::npos) ? target : target.substr(slash + 1);
  if (base.size() > kNameMax) return std::nullopt;  // the rename could never succeed
  std::string pattern = parent_of(target) + "/." + base.substr(0, kNameMax - kAround) + ".XXXXXX";
  file.fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd_ < 0) return std::nullopt;
  file.cleanup_slot_ = register_temporary(pattern.c_str());
  fchmod(file.fd_, exists ? (st.st_mode & 07777) : creation_mode());
  file.target_ = target;
  file.temporary_ = std::move(pattern);
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
  *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    buf_ = std::move(other.buf_);
    len_ = std::exchange(other.len_, 0);
    failed_ = other.failed_;
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, std::string());
    cleanup_slot_ = std::exchange(other.cleanup_slot_, -1);
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  if (fd_ < 0) return;
  if (temporary_.empty()) {
    drain();
  }
  ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    release_temporary(cleanup_slot_);
    temporary_.clear();
  }
}

void OutputFile::drain() {
  if (!failed_ && len_ > 0 && !write_all(fd_, buf_.get(), len_)) failed_ = true;
  len_ = 0;
}

void OutputFile::write(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return;  // its data() may be null, which memcpy must not see
  if (bytes.size() >= kBufferSize) {
    drain();
    if (!failed_ && !write_all(fd_, bytes.data(), bytes.size())) failed_ = true;
    return;
  }
  if (len_ + bytes.size() > kBufferSize) drain();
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

bool OutputFile::commit() {
  if (fd_ < 0) return false;
  drain();
  bool ok = !failed_;
  if (!temporary_.empty() && ok) ok = fsync(fd_) == 0;
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  if (!temporary_.empty()) {
    if (ok) ok = rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temporary_.c_str());
    release_temporary(cleanup_slot_);
    temporary_.clear();
  }
  return ok;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool a_exists = stat(a.c_str(), &sa) == 0;
  const bool b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists != b_exists) return false;
  std::error_code ea, eb;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace zt
