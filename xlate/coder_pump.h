// Streams a whole input through a coder (feed(bytes, out) -> end of output,
// and finish(out) where the coder has one) into an output.
//
// Reading and writing overlap with converting: a reader thread fills input
// blocks, the calling thread converts them, a writer thread writes what they
// gave, through a ring of a few large blocks (memory stays flat whatever the
// file's size). On two processors a conversion then takes about as long as
// the longer of its I/O and its coding, not their sum.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "files.h"

namespace xlate {

inline constexpr std::size_t kPumpBlockSize = std::size_t{1} << 18;
inline constexpr std::size_t kPumpSlots = 4;

// Which blocks of the ring are read, converted and written, shared by the
// three threads under one lock. A slot k is read into when the slots before
// it in the ring have been written; counts only grow.
class BlockRing {
 public:
  // Reader: waits for a free slot; false once the pump is stopped.
  bool wait_free() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || read_ - written_ < kPumpSlots; });
    return !stopped_;
  }
  std::size_t read_slot() const { return read_ % kPumpSlots; }
  void read_done(bool last) {
    std::lock_guard lock(mutex_);
    ++read_;
    input_ended_ = last;
    changed_.notify_all();
  }
  void input_ended() {
    std::lock_guard lock(mutex_);
    input_ended_ = true;
    changed_.notify_all();
  }

  // Converter: the next block read, or false at the end of the input (or
  // once the pump is stopped).
  bool wait_read(std::size_t* slot) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || converted_ < read_ || input_ended_; });
    if (stopped_ || converted_ == read_) return false;
    *slot = converted_ % kPumpSlots;
    return true;
  }
  void converted() {
    std::lock_guard lock(mutex_);
    ++converted_;
    changed_.notify_all();
  }
  void conversion_ended() {
    std::lock_guard lock(mutex_);
    conversion_ended_ = true;
    changed_.notify_all();
  }

  // Writer: the next block converted, or false when all are written (or
  // once the pump is stopped).
  bool wait_converted(std::size_t* slot) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || written_ < converted_ || conversion_ended_; });
    if (stopped_ || written_ == converted_) return false;
    *slot = written_ % kPumpSlots;
    return true;
  }
  void written() {
    std::lock_guard lock(mutex_);
    ++written_;
    changed_.notify_all();
  }
  // A failed write: the others stop at their next step.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t read_ = 0, converted_ = 0, written_ = 0;
  bool input_ended_ = false, conversion_ended_ = false, stopped_ = false;
};

// A thread that cannot be interrupted by the signals that end the program:
// they reach the calling thread, whose handlers run exactly as without the
// pump. Joined when it goes out of scope.
class QuietThread {
 public:
  template <class Work>
  explicit QuietThread(Work work) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;
  ~QuietThread() { thread_.join(); }

 private:
  std::thread thread_;
};

// False when reading failed. A failed write stops the pump; commit() reports it.
// Blocks are read straight into the ring and the coder writes into the buffer
// that goes straight to the output file: no copy on either side.
template <class Coder>
bool pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder) {
  struct Slot {
    std::unique_ptr<unsigned char[]> input =
        std::make_unique_for_overwrite<unsigned char[]>(kPumpBlockSize);
    std::unique_ptr<unsigned char[]> output =
        std::make_unique_for_overwrite<unsigned char[]>(Coder::max_output(kPumpBlockSize));
    std::size_t input_size = 0;
    std::size_t output_size = 0;
  };
  Slot slots[kPumpSlots];
  BlockRing ring;
  {
    const QuietThread reader([&] {
      while (ring.wait_free()) {
        Slot& slot = slots[ring.read_slot()];
        slot.input_size = in.read_block({slot.input.get(), kPumpBlockSize});
        if (slot.input_size == 0) {
          ring.input_ended();
          return;
        }
        // Fewer bytes than asked for only at the end or on an error.
        const bool last = slot.input_size < kPumpBlockSize;
        ring.read_done(last);
        if (last) return;
      }
    });
    const QuietThread writer([&] {
      std::size_t k = 0;
      while (ring.wait_converted(&k)) {
        out.write_through({slots[k].output.get(), slots[k].output_size});
        if (out.failed()) {
          ring.stop();
          return;
        }
        ring.written();
      }
    });
    std::size_t k = 0;
    while (ring.wait_read(&k)) {
      Slot& slot = slots[k];
      const unsigned char* end = coder.feed({slot.input.get(), slot.input_size}, slot.output.get());
      slot.output_size = static_cast<std::size_t>(end - slot.output.get());
      ring.converted();
    }
    ring.conversion_ended();
  }
  if (out.failed()) return true;
  if constexpr (requires { coder.finish(slots[0].output.get()); }) {
    const unsigned char* end = coder.finish(slots[0].output.get());
    out.write_through(
        {slots[0].output.get(), static_cast<std::size_t>(end - slots[0].output.get())});
  }
  return !in.failed();
}

}  // namespace xlate
