// Syncing a whole file system, which only Linux does for one of its files.
#include <unistd.h>

#include "files_posix.h"

namespace zt {

bool sync_file_system_of(int fd) {
  return syncfs(fd) == 0;
}

}  // namespace zt
