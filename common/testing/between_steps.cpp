// Preloaded into a program under test (LD_PRELOAD), it plays what can happen
// between two of the program's steps:
// - ZT_SWAP_NAME and ZT_SWAP_TO: another process changes a name at the worst
//   moment. The first time the program looks at ZT_SWAP_NAME with lstat,
//   that name becomes a symbolic link to ZT_SWAP_TO just before the look.
// - ZT_SIGNAL_AT_RENAME=N: a SIGTERM arrives just before the program's N-th
//   rename (rename or renameat2), which then goes ahead.
// It also plays file systems and faults the test machine does not have, each
// setting naming the errno (a number) the call then fails with:
// - ZT_EXCHANGE_FAILS: renameat2 with RENAME_EXCHANGE, as on a file system
//   that cannot exchange two names (EINVAL) or a sticky folder (EPERM).
// - ZT_RENAME_FAILS and ZT_RENAME_FAILS_AT=N: the N-th plain rename.
// - ZT_LINK_FAILS: link and linkat, as where files have one name only.
// - ZT_FOLDER_SYNC_FAILS: fsync of a folder.
// - ZT_FCHMOD_FAILS, ZT_FCHOWN_FAILS: fchmod, fchown.
// - ZT_APPEAR_NAME and ZT_APPEAR_TEXT: another process makes a file just
//   after the program has found none there. The first time the program's
//   lstat finds no ZT_APPEAR_NAME, a file of that name holding ZT_APPEAR_TEXT
//   appears just after the look. With ZT_APPEAR_AT_STAT=N it appears instead
//   just after the program's N-th stat that finds no file of that name.
// - ZT_FAIL_READ_AT=N: the program's N-th read of a descriptor other than
//   standard input fails with EIO, as a failing disk would.
// - ZT_KILL_AT=N: the program is killed outright (SIGKILL) just before its
//   N-th call that changes a file: a write, an ftruncate, an fchmod, an
//   fchown, an fsync, a close, a rename, an unlink.
// - ZT_TERM_AT=N: just before that N-th call, a SIGTERM is sent to the
//   program as another process sends it (to the process, taken by any of its
//   threads that does not hold it back); the call then goes ahead.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool swapped = false;
int renames = 0;
int plain_renames = 0;

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

std::atomic<int> changes{0};
std::atomic<bool> appeared{false};

void before_change() {
  static const char* const kill_at = std::getenv("ZT_KILL_AT");
  static const char* const term_at = std::getenv("ZT_TERM_AT");
  if (!kill_at && !term_at) return;
  const int change = ++changes;
  if (kill_at && change == std::atoi(kill_at)) raise(SIGKILL);
  if (term_at && change == std::atoi(term_at)) kill(getpid(), SIGTERM);
}

void before_rename() {
  before_change();
  const char* at = std::getenv("ZT_SIGNAL_AT_RENAME");
  if (at && ++renames == std::atoi(at)) raise(SIGTERM);
}

// The errno a call is told to fail with, or 0.
int fault(const char* setting) {
  const char* value = std::getenv(setting);
  return value ? std::atoi(value) : 0;
}

int fail_with(int error) {
  errno = error;
  return -1;
}

// After a look that found nothing there, the file appears: after the first
// such lstat, or after the N-th such stat where ZT_APPEAR_AT_STAT is N.
void after_look(const char* path, bool found, bool by_stat) {
  const char* name = std::getenv("ZT_APPEAR_NAME");
  const char* text = std::getenv("ZT_APPEAR_TEXT");
  if (found || !name || !text || std::strcmp(path, name) != 0) return;
  static const char* const at_stat = std::getenv("ZT_APPEAR_AT_STAT");
  static std::atomic<int> stats{0};
  if (by_stat != (at_stat != nullptr) || (by_stat && ++stats != std::atoi(at_stat))) return;
  if (appeared.exchange(true)) return;
  FILE* file = std::fopen(name, "wbx");
  if (!file || std::fputs(text, file) < 0 || std::fclose(file) != 0) std::abort();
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
  const int result = real(path, st);
  after_look(path, result == 0, false);
  return result;
}

extern "C" int stat(const char* path, struct stat* st) {
  static const auto real = next<int (*)(const char*, struct stat*)>("stat");
  const int result = real(path, st);
  after_look(path, result == 0, true);
  return result;
}

extern "C" ssize_t read(int fd, void* bytes, size_t size) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  static const char* const at = std::getenv("ZT_FAIL_READ_AT");
  static std::atomic<int> reads{0};
  if (at && fd != STDIN_FILENO && ++reads == std::atoi(at)) {
    errno = EIO;
    return -1;
  }
  return real(fd, bytes, size);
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
  const char* at = std::getenv("ZT_RENAME_FAILS_AT");
  if (++plain_renames == (at ? std::atoi(at) : 0) && fault("ZT_RENAME_FAILS"))
    return fail_with(fault("ZT_RENAME_FAILS"));
  return real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned int flags) {
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  before_rename();
  if ((flags & RENAME_EXCHANGE) && fault("ZT_EXCHANGE_FAILS"))
    return fail_with(fault("ZT_EXCHANGE_FAILS"));
  return real(from_dir, from, to_dir, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("link");
  if (fault("ZT_LINK_FAILS")) return fail_with(fault("ZT_LINK_FAILS"));
  return real(from, to);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (fault("ZT_LINK_FAILS")) return fail_with(fault("ZT_LINK_FAILS"));
  return real(from_dir, from, to_dir, to, flags);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  before_change();
  struct stat st {};
  if (fault("ZT_FOLDER_SYNC_FAILS") && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    return fail_with(fault("ZT_FOLDER_SYNC_FAILS"));
  return real(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  before_change();
  if (fault("ZT_FCHMOD_FAILS")) return fail_with(fault("ZT_FCHMOD_FAILS"));
  return real(fd, mode);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
  static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
  before_change();
  if (fault("ZT_FCHOWN_FAILS")) return fail_with(fault("ZT_FCHOWN_FAILS"));
  return real(fd, owner, group);
}
