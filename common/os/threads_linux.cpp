// The processors of a thread, through Linux's affinity calls.
#include "threads.h"

#include <sched.h>

#include <cstddef>

namespace zt::os {

std::vector<int> allowed_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Process id 0 means the calling thread. The call also fails where the kernel's mask is larger
  // than cpu_set_t, and the list is then empty.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(static_cast<std::size_t>(cpu), &allowed)) processors.push_back(cpu);
  }
  return processors;
}

int current_processor() {
  return sched_getcpu();
}

bool stay_on(int processor) {
  return run_on({processor});
}

bool run_on(const std::vector<int>& processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : processors) CPU_SET(static_cast<std::size_t>(cpu), &set);
  // Replaces the whole mask rather than adding to it. An empty list makes an empty mask, which
  // Linux refuses, so the result is false and the thread stays as it was.
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace zt::os
