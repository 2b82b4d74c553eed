// Preloaded into a program under test (LD_PRELOAD), it plays what can happen
// between two of the program's steps:
// - ZT_SWAP_NAME and ZT_SWAP_TO: another process changes a name at the worst
//   moment. The first time the program looks at ZT_SWAP_NAME with lstat,
//   that name becomes a symbolic link to ZT_SWAP_TO just before the look.
// - ZT_SIGNAL_AT_RENAME=N: a SIGTERM arrives just before the program's N-th
//   rename (rename or renameat2), which then goes ahead.
// - ZT_APPEAR_NAME and ZT_APPEAR_TEXT: another process makes a file just
//   before the program creates it. The first time the program opens
//   ZT_APPEAR_NAME to create it (O_CREAT), a file of that name holding
//   ZT_APPEAR_TEXT appears just before the open.
// - ZT_KILL_AT=N: the program is killed outright (SIGKILL) just before its
//   N-th call that changes a file: an open that may create one, a write, an
//   ftruncate, an fsync, a close, a rename, an unlink.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool swapped = false;
int renames = 0;

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

std::atomic<int> changes{0};
std::atomic<bool> appeared{false};

void before_change() {
  static const char* const at = std::getenv("ZT_KILL_AT");
  if (at && ++changes == std::atoi(at)) raise(SIGKILL);
}

void before_rename() {
  before_change();
  const char* at = std::getenv("ZT_SIGNAL_AT_RENAME");
  if (at && ++renames == std::atoi(at)) raise(SIGTERM);
}

void before_open(const char* path, int flags) {
  if ((flags & O_CREAT) == 0) return;
  before_change();
  const char* name = std::getenv("ZT_APPEAR_NAME");
  const char* text = std::getenv("ZT_APPEAR_TEXT");
  if (!name || !text || std::strcmp(path, name) != 0 || appeared.exchange(true)) return;
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  const int fd = real(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  const auto size = static_cast<ssize_t>(std::strlen(text));
  if (fd < 0 || write(fd, text, static_cast<std::size_t>(size)) != size) std::abort();
  close(fd);
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int lstat(const char* path, struct stat* st) {
  static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
  const char* name = std::getenv("ZT_SWAP_NAME");
  const char* to = std::getenv("ZT_SWAP_TO");
  if (!swapped && name && to && std::strcmp(path, name) == 0) {
    swapped = true;
    unlink(name);
    if (symlink(to, name) != 0) std::abort();
  }
  return real(path, st);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(path, flags);
  return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(path, flags);
  return real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(path, flags);
  return real(dir, path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  before_change();
  return real(fd, bytes, size);
}

extern "C" int ftruncate(int fd, off_t size) {
  static const auto real = next<int (*)(int, off_t)>("ftruncate");
  before_change();
  return real(fd, size);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  before_change();
  return real(fd);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  before_change();
  return real(fd);
}

extern "C" int unlink(const char* path) {
  static const auto real = next<int (*)(const char*)>("unlink");
  before_change();
  return real(path);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  before_rename();
  return real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned int flags) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  before_rename();
  return real(from_dir, from, to_dir, to, flags);
}
