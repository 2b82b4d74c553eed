// Preloaded into a program under test (LD_PRELOAD), it plays what can happen
// between two of the program's steps:
// - ZT_SWAP_NAME and ZT_SWAP_TO: another process changes a name at the worst
//   moment. The first time the program looks at ZT_SWAP_NAME with lstat,
//   that name becomes a symbolic link to ZT_SWAP_TO just before the look.
// - ZT_SIGNAL_AT_RENAME=N: a SIGTERM arrives just before the program's N-th
//   rename (rename or renameat2), which then goes ahead.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool swapped = false;
int renames = 0;

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void before_rename() {
  const char* at = std::getenv("ZT_SIGNAL_AT_RENAME");
  if (at && ++renames == std::atoi(at)) raise(SIGTERM);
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
