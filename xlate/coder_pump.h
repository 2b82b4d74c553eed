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
#include <sched.h>

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "files.h"

namespace xlate {

inline constexpr std::size_t kPumpBlockSize = std::size_t{1} << 18;
inline constexpr std::size_t kPumpSlots = 4;

// Which blocks of the ring are read, converted and written, shared by the
// three threads under one lock. A slot k is read into when the slots before
// it in the ring have been written; counts only grow. Each thread waits on a
// condition of its own and is woken only by the step it waits for: a wake-up
// that finds nothing to do costs as much as a small block's work.
class BlockRing {
 public:
  // Reader: waits for a free slot once the pump goes; false once it is stopped.
  bool wait_free() {
    std::unique_lock lock(mutex_);
    free_.wait(lock, [&] { return stopped_ || (going_ && read_ - written_ < kPumpSlots); });
    return !stopped_;
  }
  // Every thread of the pump has started: reading may begin. Until then
  // nothing is read, so a pump whose threads could not all start stops and
  // the input is still whole for converting in turn.
  void go() {
    change([&] { going_ = true; }, free_);
  }
  std::size_t read_slot() const { return read_ % kPumpSlots; }
  void read_done(bool last) {
    change(
        [&] {
          ++read_;
          input_ended_ = last;
        },
        read_done_);
  }
  void input_ended() {
    change([&] { input_ended_ = true; }, read_done_);
  }

  // Converter: the next block read, or false at the end of the input (or
  // once the pump is stopped).
  bool wait_read(std::size_t* slot) {
    std::unique_lock lock(mutex_);
    read_done_.wait(lock, [&] { return stopped_ || converted_ < read_ || input_ended_; });
    if (stopped_ || converted_ == read_) return false;
    *slot = converted_ % kPumpSlots;
    return true;
  }
  void converted() {
    change([&] { ++converted_; }, converted_done_);
  }
  void conversion_ended() {
    change([&] { conversion_ended_ = true; }, converted_done_);
  }

  // Writer: the next block converted, or false when all are written (or
  // once the pump is stopped).
  bool wait_converted(std::size_t* slot) {
    std::unique_lock lock(mutex_);
    converted_done_.wait(lock,
                         [&] { return stopped_ || written_ < converted_ || conversion_ended_; });
    if (stopped_ || written_ == converted_) return false;
    *slot = written_ % kPumpSlots;
    return true;
  }
  void written() {
    change([&] { ++written_; }, free_);
  }
  // A failed write: the others stop at their next step.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    free_.notify_one();
    read_done_.notify_one();
    converted_done_.notify_one();
  }

 private:
  // A step under the lock, then the one thread that waits for it woken
  // (after the lock is let go, so that it does not wake only to wait).
  template <class Step>
  void change(Step step, std::condition_variable& woken) {
    {
      std::lock_guard lock(mutex_);
      step();
    }
    woken.notify_one();
  }
  std::mutex mutex_;
  std::condition_variable free_, read_done_, converted_done_;
  std::size_t read_ = 0, converted_ = 0, written_ = 0;
  bool going_ = false, input_ended_ = false, conversion_ended_ = false, stopped_ = false;
};

// A thread that cannot be interrupted by the signals that end the program:
// they reach the calling thread, whose handlers run exactly as without the
// pump. started() is false when the system gave no thread (a user at the
// "ulimit -u" limit); the work is then not run. Joined when it goes out of
// scope.
class QuietThread {
 public:
  template <class Work>
  explicit QuietThread(Work work) {
    auto job = std::make_unique<Work>(std::move(work));
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    started_ = pthread_create(&thread_, nullptr, &run<Work>, job.get()) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (started_) static_cast<void>(job.release());  // the thread owns it now
  }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;
  ~QuietThread() {
    if (started_) pthread_join(thread_, nullptr);
  }
  bool started() const { return started_; }

 private:
  template <class Work>
  static void* run(void* job) {
    const std::unique_ptr<Work> work(static_cast<Work*>(job));
    (*work)();
    return nullptr;
  }
  pthread_t thread_{};
  bool started_ = false;
};

// The reader's loop: fill(k) reads the next block of the input into slot k
// of the ring and gives its size; fewer bytes than a block only at the end
// or on an error.
template <class Fill>
void read_ahead(BlockRing& ring, Fill fill) {
  while (ring.wait_free()) {
    const std::size_t size = fill(ring.read_slot());
    if (size == 0) {
      ring.input_ended();
      return;
    }
    const bool last = size < kPumpBlockSize;
    ring.read_done(last);
    if (last) return;
  }
}

// The blocks of an input read ahead on a thread of its own, for a caller
// that writes them itself (the cutter): next() hands over the next block,
// valid until the next call; empty at the end or after a read error (see the
// input's failed(), which may be asked then). Without a thread the blocks
// are read in turn by next() itself.
class BlockReader {
 public:
  explicit BlockReader(zt::InputFile& in)
      : in_(in), reader_([this] { read_ahead(ring_, [this](std::size_t k) { return fill(k); }); }) {
    if (reader_.started()) ring_.go();
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  // Stops the reader where it is.
  ~BlockReader() { ring_.stop(); }

  std::span<const unsigned char> next() {
    std::size_t k = 0;
    if (!reader_.started()) {
      if (ended_) return {};
      ended_ = fill(k) < kPumpBlockSize;
    } else {
      if (handed_out_) {
        ring_.converted();
        ring_.written();
      }
      handed_out_ = ring_.wait_read(&k);
      if (!handed_out_) return {};
    }
    return {blocks_[k].bytes.get(), blocks_[k].size};
  }

 private:
  std::size_t fill(std::size_t k) {
    blocks_[k].size = in_.read_block({blocks_[k].bytes.get(), kPumpBlockSize});
    return blocks_[k].size;
  }
  struct Block {
    zt::IoBuffer bytes = zt::io_buffer(kPumpBlockSize);
    std::size_t size = 0;
  };
  zt::InputFile& in_;
  Block blocks_[kPumpSlots];
  BlockRing ring_;
  bool handed_out_ = false;
  bool ended_ = false;
  // Last: started once the rest is in place, joined before it goes.
  QuietThread reader_;
};

// A coder whose state, at some places of a text, is (or is likely to be)
// the state it has at the start of a text, whatever came before (after a
// single-byte line end, for example): fresh_from(bytes, from) gives the first
// such place at or after `from` in bytes (bytes.size() when there is none),
// fresh() a coder in that state, and is_fresh() whether a coder is in it.
// The pump converts the parts of a block between such places at once, each
// but the first on a thread of its own through fresh(), and keeps a part
// only when the coder is fresh after the parts before it: otherwise the
// coder converts that part itself, as without the split.
template <class Coder>
concept Splittable = requires(const Coder& c, std::span<const unsigned char> bytes) {
  { c.fresh() } -> std::same_as<Coder>;
  { c.fresh_from(bytes, std::size_t{0}) } -> std::same_as<std::size_t>;
  { c.is_fresh() } -> std::same_as<bool>;
};

// How many parts a block is converted in at most: one per processor, up to
// kPumpParts (a part much shorter than a block would cost more in handing
// over than it saves).
inline constexpr std::size_t kPumpParts = 4;
// Keeps the calling thread on one processor (false when the system refuses).
inline bool stay_on(int processor) {
#ifdef __linux__
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(processor), &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
#else
  static_cast<void>(processor);
  return false;
#endif
}

// The processors of a pump's converters, where the process may use no more
// processors than there are converters (a small machine, or a "taskset"):
// the caller keeps the one it runs on and each helper gets another, so that
// the parts of a block are converted side by side. Left to itself, the
// system wakes a helper on the processor of the thread that woke it and
// keeps it there, behind that thread, while the other processor only reads
// and writes. With more processors to spare it places them well, and they
// are left free. The caller's own choice is put back when this goes.
class ConverterPlaces {
 public:
  explicit ConverterPlaces(std::size_t helpers) {
    std::fill(std::begin(helper_), std::end(helper_), -1);
#ifdef __linux__
    if (helpers == 0 || helpers >= std::size(helper_)) return;
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
    const int mine = sched_getcpu();
    const auto allowed = static_cast<std::size_t>(CPU_COUNT(&allowed_));
    if (mine < 0 || !CPU_ISSET(static_cast<std::size_t>(mine), &allowed_) || allowed < 2 ||
        allowed > helpers + 1)
      return;
    std::size_t j = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && j < helpers; ++cpu) {
      if (cpu != mine && CPU_ISSET(static_cast<std::size_t>(cpu), &allowed_)) helper_[j++] = cpu;
    }
    kept_ = stay_on(mine);
#endif
  }
  ConverterPlaces(const ConverterPlaces&) = delete;
  ConverterPlaces& operator=(const ConverterPlaces&) = delete;
  ~ConverterPlaces() {
#ifdef __linux__
    if (kept_) sched_setaffinity(0, sizeof allowed_, &allowed_);
#endif
  }
  // Helper j's processor, or -1 where it is left to the system.
  const int* helpers() const {
    return helper_;
  }

 private:
  int helper_[kPumpParts];
#ifdef __linux__
  cpu_set_t allowed_{};
#endif
  bool kept_ = false;
};

// The parts of a block after the first, offered to helper threads: a helper
// claims the next part that nobody has taken and converts it with a fresh
// coder of its own. The caller converts the first part itself, then takes
// each later part that no helper has claimed yet, so that a helper which the
// system runs late (on the caller's own processor, say) only leaves the
// caller converting the block alone.
template <class Coder>
class PartCrew {
 public:
  struct Part {
    std::optional<Coder> coder;  // a fresh one, for a helper
    std::span<const unsigned char> bytes;
    unsigned char* out = nullptr;
    unsigned char* end = nullptr;  // the end of what a helper wrote
  };

  // Up to `helpers` threads, as many as the system gives (see started()),
  // helper j on processor processors[j] where that is 0 or more.
  PartCrew(std::size_t helpers, const int* processors) {
    for (std::size_t j = 0; j < std::min(helpers, kMostHelpers); ++j) {
      const int processor = processors[j];
      threads_[j] = std::make_unique<QuietThread>([this, processor] {
        if (processor >= 0) stay_on(processor);
        work();
      });
      if (!threads_[j]->started()) {
        threads_[j].reset();
        break;
      }
      ++started_;
    }
  }
  PartCrew(const PartCrew&) = delete;
  PartCrew& operator=(const PartCrew&) = delete;
  ~PartCrew() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    offered_.notify_all();
    for (auto& thread : threads_) thread.reset();  // joined while the rest is still here
  }
  std::size_t started() const { return started_; }

  // Parts 1 to count - 1 of `parts` are there to be claimed.
  void offer(Part* parts, std::size_t count) {
    {
      std::lock_guard lock(mutex_);
      parts_ = parts;
      count_ = count;
      next_ = 1;
      std::fill(std::begin(done_), std::end(done_), false);
    }
    offered_.notify_all();
  }
  // The caller, at part j (in order): true when it is to convert the part
  // itself, no helper having claimed it.
  bool take(std::size_t j) {
    std::lock_guard lock(mutex_);
    if (next_ != j) return false;
    ++next_;
    return true;
  }
  // The caller: waits until the helper that claimed part j is done with it.
  void wait(std::size_t j) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_[j]; });
  }

 private:
  static constexpr std::size_t kMostHelpers = kPumpParts - 1;
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      offered_.wait(lock, [&] { return quit_ || next_ < count_; });
      if (quit_) return;
      const std::size_t j = next_++;
      Part& part = parts_[j];
      lock.unlock();
      part.end = part.coder->feed(part.bytes, part.out);
      lock.lock();
      done_[j] = true;
      lock.unlock();
      finished_.notify_one();
      lock.lock();
    }
  }
  std::mutex mutex_;
  // Helpers wait for parts (or the end), the caller for a claimed part.
  std::condition_variable offered_, finished_;
  Part* parts_ = nullptr;
  std::size_t count_ = 0;  // parts 1 to count_ - 1 are offered
  std::size_t next_ = 0;   // the next part not yet claimed
  bool done_[kPumpParts] = {};
  bool quit_ = false;
  std::unique_ptr<QuietThread> threads_[kMostHelpers];
  std::size_t started_ = 0;
};

inline std::size_t pump_parts() {
  std::size_t processors = std::thread::hardware_concurrency();
#ifdef __linux__
  // The processors this process may run on (taskset, a container's share).
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  return std::clamp<std::size_t>(processors, 1, kPumpParts);
}

// The end of a pump: what the coder still holds (where it has finish()), and
// whether the input was read whole.
template <class Coder>
bool finish_pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder, unsigned char* room) {
  if (out.failed()) return true;
  if constexpr (requires { coder.finish(room); }) {
    out.write_through({room, static_cast<std::size_t>(coder.finish(room) - room)});
  }
  return !in.failed();
}

// The pump without threads: read, convert and write a block at a time.
template <class Coder>
bool pump_in_turn(zt::InputFile& in, zt::OutputFile& out, Coder& coder) {
  const zt::IoBuffer input = zt::io_buffer(kPumpBlockSize);
  const zt::IoBuffer output = zt::io_buffer(Coder::max_output(kPumpBlockSize));
  for (;;) {
    const std::size_t size = in.read_block({input.get(), kPumpBlockSize});
    if (size == 0) break;
    unsigned char* const end = coder.feed({input.get(), size}, output.get());
    out.write_through({output.get(), static_cast<std::size_t>(end - output.get())});
    if (out.failed() || size < kPumpBlockSize) break;
  }
  return finish_pump(in, out, coder, output.get());
}

// False when reading failed. A failed write stops the pump; commit() reports it.
// Blocks are read straight into the ring and the coder writes into the buffers
// that go straight to the output file: no copy on either side. A Splittable
// coder's blocks go in up to `parts` parts at once (1 to kPumpParts), fewer
// when the system gives fewer threads; with no reader or writer thread the
// blocks go in turn.
template <class Coder>
bool pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder, std::size_t parts = pump_parts()) {
  parts = Splittable<Coder> ? std::clamp<std::size_t>(parts, 1, kPumpParts) : 1;
  struct Slot {
    zt::IoBuffer input = zt::io_buffer(kPumpBlockSize);
    // Each part's output, in order.
    zt::IoBuffer outputs[kPumpParts];
    std::size_t sizes[kPumpParts] = {};
    std::size_t input_size = 0;
  };
  Slot slots[kPumpSlots];
  for (Slot& slot : slots) {
    for (std::size_t j = 0; j < parts; ++j) {
      slot.outputs[j] = zt::io_buffer(Coder::max_output(kPumpBlockSize));
    }
  }
  BlockRing ring;
  bool threaded = false;
  {
    const QuietThread reader([&] {
      read_ahead(ring, [&](std::size_t k) {
        slots[k].input_size = in.read_block({slots[k].input.get(), kPumpBlockSize});
        return slots[k].input_size;
      });
    });
    const QuietThread writer([&] {
      std::size_t k = 0;
      while (ring.wait_converted(&k)) {
        for (std::size_t j = 0; j < parts; ++j) {
          out.write_through({slots[k].outputs[j].get(), slots[k].sizes[j]});
        }
        if (out.failed()) {
          ring.stop();
          return;
        }
        ring.written();
      }
    });
    threaded = reader.started() && writer.started();
    if (!threaded) {
      ring.stop();  // nothing was read yet
    } else {
      const ConverterPlaces places(parts - 1);
      PartCrew<Coder> crew(parts - 1, places.helpers());
      const std::size_t usable = 1 + crew.started();
      ring.go();
      std::size_t k = 0;
      while (ring.wait_read(&k)) {
        Slot& slot = slots[k];
        const std::span<const unsigned char> input(slot.input.get(), slot.input_size);
        // The parts begin at fresh places near each share of the block.
        std::size_t starts[kPumpParts + 1] = {0};
        std::size_t count = 1;
        if constexpr (Splittable<Coder>) {
          for (std::size_t j = 1; j < usable; ++j) {
            const std::size_t from = std::max(j * input.size() / usable, starts[count - 1] + 1);
            const std::size_t at = coder.fresh_from(input, from);
            if (at >= input.size()) break;
            starts[count++] = at;
          }
        }
        starts[count] = input.size();
        const auto part = [&](std::size_t j) {
          return input.subspan(starts[j], starts[j + 1] - starts[j]);
        };
        typename PartCrew<Coder>::Part offered[kPumpParts];
        if constexpr (Splittable<Coder>) {
          for (std::size_t j = 1; j < count; ++j) {
            offered[j].coder.emplace(coder.fresh());
            offered[j].bytes = part(j);
            offered[j].out = slot.outputs[j].get();
          }
          if (count > 1) crew.offer(offered, count);
        }
        slot.sizes[0] = static_cast<std::size_t>(coder.feed(part(0), slot.outputs[0].get()) -
                                                 slot.outputs[0].get());
        if constexpr (Splittable<Coder>) {
          for (std::size_t j = 1; j < count; ++j) {
            bool kept = false;
            if (!crew.take(j)) {
              crew.wait(j);
              kept = coder.is_fresh();
            }
            // A helper's part is kept where the coder is fresh after the
            // parts before it; otherwise the coder converts it itself.
            unsigned char* const end =
                kept ? offered[j].end : coder.feed(part(j), slot.outputs[j].get());
            if (kept) coder = std::move(*offered[j].coder);
            slot.sizes[j] = static_cast<std::size_t>(end - slot.outputs[j].get());
          }
        }
        for (std::size_t j = count; j < parts; ++j) slot.sizes[j] = 0;
        ring.converted();
      }
      ring.conversion_ended();
    }
  }
  if (!threaded) return pump_in_turn(in, out, coder);
  return finish_pump(in, out, coder, slots[0].outputs[0].get());
}

}  // namespace xlate
