// Making a change of names durable.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files_posix.h"

namespace zt {

const bool kSyncsFolders = true;

// A folder that may be written but not read cannot be opened: its whole file
// system is synced instead, through a file of the change. A file system that
// cannot sync a folder (EINVAL) has nothing more to give.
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

}  // namespace zt
