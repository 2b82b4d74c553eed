// Preloaded into a program under test (LD_PRELOAD), it plays another process
// that changes a name at the worst moment: the first time the program looks
// at the name ZT_SWAP_NAME with lstat, that name becomes a symbolic link to
// ZT_SWAP_TO just before the look.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
bool swapped = false;
}

extern "C" int lstat(const char* path, struct stat* st) {
  using Lstat = int (*)(const char*, struct stat*);
  static const Lstat real = reinterpret_cast<Lstat>(dlsym(RTLD_NEXT, "lstat"));
  const char* name = std::getenv("ZT_SWAP_NAME");
  const char* to = std::getenv("ZT_SWAP_TO");
  if (!swapped && name && to && std::strcmp(path, name) == 0) {
    swapped = true;
    unlink(name);
    if (symlink(to, name) != 0) std::abort();
  }
  return real(path, st);
}
