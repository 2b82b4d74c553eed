// The calls of the files code that only Linux has.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "files_posix.h"

namespace zt {

bool swap_names(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool sync_file_system_of(int fd) {
  return syncfs(fd) == 0;
}

}  // namespace zt
