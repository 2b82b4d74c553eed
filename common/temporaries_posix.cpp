// A temporary held as its run's own, and the leftovers of runs killed
// outright cleared away.
#include "temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "files.h"
#include "files_posix.h"

namespace zt {
namespace {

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

}  // namespace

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

}  // namespace zt
