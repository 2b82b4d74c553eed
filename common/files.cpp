#include "files.h"

#include <fcntl.h>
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

namespace zt {
namespace {

constexpr std::size_t kReadBufferSize = 1 << 18;
constexpr std::align_val_t kPageAlignment{4096};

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

using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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

// The name is opened as the system follows it (links, dangling ones too; a
// loop or a folder fails). A new name is made with O_EXCL, so the file is
// known to be new: not the input, nothing in it. Any other is opened without
// truncating and compared with the input first, so a name changed meanwhile
// cannot empty the input.
OpenedOutput OutputFile::open_in_place(const std::string& path, std::string folder, Mode mode,
                                       const std::optional<FileId>& input_id) {
  OutputFile file;
  file.folder_ = std::move(folder);
  if (mode != Mode::Replace) {
    // A signal between the creation and the registration would leave a
    // piece made ahead behind.
    std::optional<HeldSignals> held;
    if (mode == Mode::Ahead) held.emplace();
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd_ >= 0) {
      if (mode == Mode::Ahead) {
        file.made_ = path;
        file.cleanup_slot_ = register_temporary(path.c_str());
      }
      return {std::move(file)};
    }
  }
  file.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file.fd_ < 0) return {};
  struct stat opened {};
  if (fstat(file.fd_, &opened) != 0) return {};
  if (input_id && id_of(opened) == *input_id) return {std::nullopt, true};
  if (S_ISREG(opened.st_mode)) {
    // A replacement that has become a regular file is not overwritten in place.
    if (mode == Mode::Replace) return {};
    // An empty file is not truncated: on ext4 a file truncated to nothing is
    // flushed to disk when it is closed (its guard for files rewritten in
    // place), a cost per output that cat's new file does not pay. A file
    // opened ahead is, at its turn: empty now, it may have been written by
    // then.
    if (mode == Mode::Ahead) {
      file.empty_at_turn_ = true;
    } else if (opened.st_size != 0 && ftruncate(file.fd_, 0) != 0) {
      return {};
    }
  }
  return {std::move(file)};
}

OpenedOutput OutputFile::open(const std::string& path, Mode mode, const InputFile* input) {
  if (path.empty()) return {};
  install_cleanup_hooks();
  const std::optional<FileId> input_id = input ? std::optional<FileId>(input->id_) : std::nullopt;
  if (mode != Mode::Replace) return open_in_place(path, parent_of(path), mode, input_id);
  const auto resolved = resolve_links(path);
  if (!resolved) return {};  // a link loop
  const std::string& target = resolved->path;
  OutputFile file;
  file.folder_ = parent_of(target);
  const struct stat& st = resolved->st;
  const bool exists = resolved->exists;
  if (exists && S_ISDIR(st.st_mode)) return {};
  // Devices and FIFOs cannot be replaced by a rename: they are written in place.
  if (exists && !S_ISREG(st.st_mode)) return open_in_place(path, file.folder_, mode, input_id);
  if (exists && input_id && id_of(st) == *input_id) return {std::nullopt, true};
  if (exists && access(target.c_str(), W_OK) != 0) return {};

  // "." + name + ".XXXXXX" must itself be a valid name: a long name is cut.
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kAround = 8;  // the dot before and ".XXXXXX" after
  const std::string base = base_of(target);
  if (base.empty() || base.size() > kNameMax) return {};  // the rename could never succeed
  std::string pattern = file.folder_ + "/." + base.substr(0, kNameMax - kAround) + ".XXXXXX";
  {
    // A signal that ends the program between the creation and the
    // registration would leave the new file behind.
    const HeldSignals held;
    file.fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd_ < 0) return {};
    file.cleanup_slot_ = register_temporary(pattern.c_str());
  }
  fchmod(file.fd_, exists ? (st.st_mode & 07777) : creation_mode());
  file.target_ = target;
  file.temporary_ = std::move(pattern);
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
    cleanup_slot_ = std::exchange(other.cleanup_slot_, -1);
    made_ = std::exchange(other.made_, std::string());
    empty_at_turn_ = std::exchange(other.empty_at_turn_, false);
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
}

// A file made ahead and dropped before its turn: its name is removed if it
// still leads to this file.
void OutputFile::remove_made() {
  if (made_.empty()) return;
  struct stat named {};
  struct stat opened {};
  if (fd_ >= 0 && lstat(made_.c_str(), &named) == 0 && fstat(fd_, &opened) == 0 &&
      id_of(named) == id_of(opened))
    unlink(made_.c_str());
  forget_made();
}

// The file made ahead is no longer removed, at a signal or when dropped.
void OutputFile::forget_made() {
  release_temporary(cleanup_slot_);
  cleanup_slot_ = -1;
  made_.clear();
}

bool OutputFile::start_turn() {
  if (empty_at_turn_ && ftruncate(fd_, 0) != 0) return false;
  empty_at_turn_ = false;
  if (!made_.empty()) forget_made();
  return true;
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
  if (!temporary_.empty() && ok) ok = fsync(fd_) == 0;
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  if (!ok) discard();
  finished_ = ok;
  return ok;
}

bool OutputFile::commit() {
  OutputFile* self = this;
  return finish() && put_in_place(std::span(&self, 1));
}

OutputFile::Placed OutputFile::place() {
  // The name may have been changed to lead to the input since the file was
  // started: the input is never what a replacement is renamed over.
  if (apart_from_ && leads_to(target_, apart_from_)) return Placed::Failed;
#ifdef RENAME_EXCHANGE
  // Exchanging the names keeps the old file (now under the temporary's name)
  // until every file of the change is in place, so a later failure can put it
  // back.
  if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat old {};
    if (lstat(temporary_.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
      // A folder took the name meanwhile: a rename would have been refused.
      take_back(Placed::Exchanged);
      return Placed::Failed;
    }
    return Placed::Exchanged;
  }
#endif
  struct stat old {};
  const bool had_no_old = lstat(target_.c_str(), &old) != 0 && errno == ENOENT;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return Placed::Failed;
  return had_no_old ? Placed::Created : Placed::Replaced;
}

void OutputFile::take_back(Placed how) {
#ifdef RENAME_EXCHANGE
  if (how == Placed::Exchanged) {
    renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    return;
  }
#endif
  // A new name is taken back; a file system that cannot exchange names has
  // lost the old file of a Replaced target, which nothing can take back.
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

// Makes the renames in a folder durable; a file system that cannot sync a
// folder (EINVAL) has nothing more to give, and the renames are done by now.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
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
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->temporary_.empty()) continue;  // written in place
    placed[i] = files[i]->place();
    if (placed[i] == OutputFile::Placed::Failed) {
      for (std::size_t j = i; j-- > 0;) {
        if (!files[j]->temporary_.empty()) files[j]->take_back(placed[j]);
      }
      return fail(i);
    }
  }
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    OutputFile& file = *files[i];
    if (file.temporary_.empty()) continue;
    // After an exchange the old file holds the temporary's name.
    if (placed[i] == OutputFile::Placed::Exchanged) unlink(file.temporary_.c_str());
    release_temporary(file.cleanup_slot_);
    file.temporary_.clear();
    if (std::find(folders.begin(), folders.end(), file.folder_) == folders.end())
      folders.push_back(file.folder_);
  }
  for (const std::string& folder : folders) sync_folder(folder);
  return true;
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

}  // namespace zt
