// Threads: one started with every signal blocked, and the processors the
// calling thread may run on. The thread is POSIX's (threads_posix.cpp); the
// processors are Linux's (threads_linux.cpp), and elsewhere the system's to
// choose (threads_other.cpp).
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace zt::os {

// A thread started with every signal blocked, so that the signals that end
// the program reach the calling thread, whose handlers run exactly as
// without the thread (unless the work takes some over itself, as the
// cutter's piece maker does). started() is false when the system gave no
// thread (a user at the "ulimit -u" limit); the work is then not run. Joined
// when it goes out of scope.
class QuietThread {
 public:
  template <class Work>
  explicit QuietThread(Work work) {
    auto job = std::make_unique<Work>(std::move(work));
    if (start(&run<Work>, job.get())) static_cast<void>(job.release());  // the thread owns it now
  }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;
  ~QuietThread();
  bool started() const { return native_ != nullptr; }

 private:
  struct Native;
  struct Drop {
    void operator()(Native* native) const;
  };
  bool start(void (*body)(void*), void* job);
  template <class Work>
  static void run(void* job) {
    const std::unique_ptr<Work> work(static_cast<Work*>(job));
    (*work)();
  }
  std::unique_ptr<Native, Drop> native_;
};

// The processors the calling thread may run on (taskset, a container's
// share), in increasing order; empty where the system does not say.
std::vector<int> allowed_processors();
// The processor the calling thread runs on now, or -1 where it is not known.
int current_processor();
// Keeps the calling thread on one processor (false when the system refuses).
bool stay_on(int processor);
// Lets the calling thread run on each of `processors` again.
bool run_on(const std::vector<int>& processors);

}  // namespace zt::os
