// Exchanging two names, which only Linux does in one step.
#include <fcntl.h>
#include <stdio.h>

#include "files_posix.h"

namespace zt {

bool swap_names(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace zt
