// A thread of the C runtime (_beginthreadex, so that the runtime's per-thread
// state is set up). Windows has no signal masks: the console's control events
// (Ctrl-C, closing the window) are handled on a thread of the system's own
// (common/cleanup_win32.cpp), never on this one.
#include "threads.h"

#include <process.h>
#include <windows.h>

namespace zt::os {

struct QuietThread::Native {
  HANDLE thread = nullptr;
  void (*body)(void*) = nullptr;
  void* job = nullptr;

  static unsigned __stdcall enter(void* native) {
    const auto* n = static_cast<const Native*>(native);
    n->body(n->job);
    return 0;
  }
};

void QuietThread::Drop::operator()(Native* native) const {
  delete native;
}

bool QuietThread::start(void (*body)(void*), void* job) {
  auto native = std::make_unique<Native>();
  native->body = body;
  native->job = job;
  const std::uintptr_t thread =
      _beginthreadex(nullptr, 0, &Native::enter, native.get(), 0, nullptr);
  if (thread == 0) return false;
  native->thread = reinterpret_cast<HANDLE>(thread);
  native_.reset(native.release());
  return true;
}

QuietThread::~QuietThread() {
  if (!native_) return;
  WaitForSingleObject(native_->thread, INFINITE);
  CloseHandle(native_->thread);
}

}  // namespace zt::os
