// The files code that every system shares: the reader's and the writer's
// buffers, moving them, and the writer's one-file change. Each system's files
// code opens, closes and places the files (files_posix.cpp, files_win32.cpp).
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "cleanup.h"
#include "ending_signals.h"
#include "files_system.h"

namespace zt {
namespace {

constexpr std::align_val_t kPageAlignment{kPageSize};

}  // namespace

void FreePageAligned::operator()(unsigned char* bytes) const {
  ::operator delete[](bytes, kPageAlignment);
}

IoBuffer io_buffer(std::size_t size) {
  return IoBuffer(static_cast<unsigned char*>(::operator new[](size, kPageAlignment)));
}

InputFile::InputFile(InputFile&& other) noexcept {
  *this = std::move(other);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close_descriptor(fd_);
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
  if (fd_ >= 0) close_descriptor(fd_);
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
  file.fd_ = create_exclusively(target);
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

std::optional<OutputFile> OutputFile::create(const std::string& path, Mode mode) {
  return std::move(open(path, mode, nullptr).file);
}

OpenedOutput OutputFile::create_apart_from(const std::string& path, Mode mode,
                                           const InputFile& input) {
  return open(path, mode, &input);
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
    replaces_ = other.replaces_;
    apart_from_ = other.apart_from_;
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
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

OutputFile OutputFile::adopt(int fd) {
  OutputFile file;
  file.fd_ = fd;
  file.failed_ = fd < 0;
  return file;
}

SpoolFile::SpoolFile(SpoolFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close_descriptor(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) close_descriptor(fd_);
}
}  // namespace zt
