/*
 * Runs a job on a POSIX thread that starts with signals blocked, and joins it when its QuietThread
 * is destroyed.
 */
#include "threads.h"

#include <pthread.h>
#include <signal.h>

namespace zt::os {

struct QuietThread::Native {
  pthread_t thread{};
  void (*body)(void*) = nullptr;
  void* job = nullptr;

  static void* enter(void* native) {
    const auto* n = static_cast<const Native*>(native);
    n->body(n->job);
    return nullptr;
  }
};

void QuietThread::Drop::operator()(Native* native) const {
  delete native;
}

bool QuietThread::start(void (*body)(void*), void* job) {
  auto native = std::make_unique<Native>();
  native->body = body;
  native->job = job;
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so blocking here leaves no moment when it could take
  // a signal.
  pthread_sigmask(SIG_BLOCK, &all, &old);
  const bool started = pthread_create(&native->thread, nullptr, &Native::enter, native.get()) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // The Native stays at the same heap address, which the thread reads through; on failure it is
  // freed here and the job remains the caller's.
  if (started) native_.reset(native.release());
  return started;
}

QuietThread::~QuietThread() {
  if (native_) pthread_join(native_->thread, nullptr);
}

}  // namespace zt::os
