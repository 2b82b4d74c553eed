// The processors of a thread where the system has no affinity calls that
// this suite knows: left to the system.
#include "threads.h"

namespace zt::os {

std::vector<int> allowed_processors() {
  return {};
}

int current_processor() {
  return -1;
}

bool stay_on(int /*processor*/) {
  return false;
}

bool run_on(const std::vector<int>& /*processors*/) {
  return false;
}

}  // namespace zt::os
