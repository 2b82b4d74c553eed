// Streams a whole input through a coder (feed(bytes, out) -> end of output,
// and finish(out) where the coder has one) into an output.
//
// Blocks are read, converted and written by a few workers at once (see
// BlockRelay), each with blocks of its own: memory stays flat whatever the
// file's size. On two processors a conversion then takes a little more than
// half as long as its reading, coding and writing one after the other.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Which blocks of the ring are read and which are handed on, shared by the
// reader thread and the thread that takes the blocks, under one lock. A
// slot is read into again once the block read into it before has been given
// back; counts only grow. Each side waits on a condition of its own and is
// woken only by the step it waits for.
class BlockRing {
 public:
  // Reader: waits for a free slot once the ring goes; false once it is stopped.
  bool wait_free() {
    std::unique_lock lock(mutex_);
    free_.wait(lock, [&] { return stopped_ || (going_ && read_ - given_back_ < kPumpSlots); });
    return !stopped_;
  }
  // The reader thread has started: reading may begin. Until then nothing is
  // read, so that without the thread the input is still whole for reading
  // in turn.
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

  // Taker: the next block read, or false at the end of the input (or once
  // the ring is stopped); it is the taker's until given back.
  bool wait_read(std::size_t* slot) {
    std::unique_lock lock(mutex_);
    read_done_.wait(lock, [&] { return stopped_ || given_back_ < read_ || input_ended_; });
    if (stopped_ || given_back_ == read_) return false;
    *slot = given_back_ % kPumpSlots;
    return true;
  }
  void give_back() {
    change([&] { ++given_back_; }, free_);
  }
  // The other side stops at its next step.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    free_.notify_one();
    read_done_.notify_one();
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
  std::condition_variable free_, read_done_;
  std::size_t read_ = 0, given_back_ = 0;
  bool going_ = false, input_ended_ = false, stopped_ = false;
};

// A thread that cannot be interrupted by the signals that end the program:
// they reach the calling thread, whose handlers run exactly as without the
// thread. started() is false when the system gave no thread (a user at the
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
      if (handed_out_) ring_.give_back();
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
// The pump converts a block from such a place on with fresh(), before the
// blocks ahead of it are done, and keeps that output only when the coder is
// fresh there after the blocks before it: otherwise the coder converts that
// part itself, as without the split.
template <class Coder>
concept Splittable = requires(const Coder& c, std::span<const unsigned char> bytes) {
  { c.fresh() } -> std::same_as<Coder>;
  { c.fresh_from(bytes, std::size_t{0}) } -> std::same_as<std::size_t>;
  { c.is_fresh() } -> std::same_as<bool>;
};

// How many workers a pump has at most: one per processor, up to
// kPumpWorkers (the blocks are written in turn, and beyond a few workers
// the writing alone takes longer than the converting).
inline constexpr std::size_t kPumpWorkers = 4;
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

// The processors of a pump's workers, where the process may use no more
// processors than there are workers (a small machine, or a "taskset"): the
// caller keeps the one it runs on and each helper gets another, so that the
// blocks are converted side by side. Left to itself, the system wakes a
// helper on the processor of the thread that woke it and keeps it there,
// behind that thread, while another processor sits idle. With more
// processors to spare it places them well, and they are left free. The
// caller's own choice is put back when this goes.
class WorkerPlaces {
 public:
  explicit WorkerPlaces(std::size_t helpers) {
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
  WorkerPlaces(const WorkerPlaces&) = delete;
  WorkerPlaces& operator=(const WorkerPlaces&) = delete;
  ~WorkerPlaces() {
#ifdef __linux__
    if (kept_) sched_setaffinity(0, sizeof allowed_, &allowed_);
#endif
  }
  // Helper j's processor, or -1 where it is left to the system.
  int helper(std::size_t j) const {
    return helper_[j];
  }

 private:
  int helper_[kPumpWorkers];
#ifdef __linux__
  cpu_set_t allowed_{};
#endif
  bool kept_ = false;
};

inline std::size_t pump_workers() {
  std::size_t processors = std::thread::hardware_concurrency();
#ifdef __linux__
  // The processors this process may run on (taskset, a container's share).
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  return std::clamp<std::size_t>(processors, 1, kPumpWorkers);
}

// The blocks of a pump, shared by its workers: each worker reads the next
// block of the input (in order, one reader at a time), converts it, waits
// for the block's turn, writes what it gave and passes the turn on. So a
// block is read, converted and written on one processor, from its cache,
// while the other workers convert theirs; only the reads and the writes go
// one after the other.
//
// The coder that carries the state from block to block is used only by the
// worker whose turn it is. A worker that gets its block before that turn
// converts the block from its first fresh place on with a fresh coder of
// its own; at the turn the carried coder converts the bytes before that
// place, and the fresh coder's output is kept, and the fresh coder carried
// on, when the carried coder is then fresh. Otherwise the carried coder
// converts the rest of the block itself.
template <class Coder>
class BlockRelay {
 public:
  BlockRelay(zt::InputFile& in, zt::OutputFile& out, Coder& coder)
      : in_(in), out_(out), carried_(coder), fresh_(fresh_of(coder)) {}
  BlockRelay(const BlockRelay&) = delete;
  BlockRelay& operator=(const BlockRelay&) = delete;

  // A worker's loop, until the input has ended (or a write failed).
  void work() {
    const zt::IoBuffer input = zt::io_buffer(kPumpBlockSize);
    // The carried coder's output before the fresh place, then the fresh
    // coder's from body_at on: one write a block.
    const zt::IoBuffer output = zt::io_buffer(2 * Coder::max_output(kPumpBlockSize) + kPage);
    zt::IoBuffer head;
    if constexpr (Splittable<Coder>) head = zt::io_buffer(Coder::max_output(kPumpBlockSize));
    std::size_t size = 0;
    std::uint64_t number = 0;
    while (read(input.get(), &size, &number)) {
      const std::span<const unsigned char> block(input.get(), size);
      std::size_t fresh_at = 0;
      std::size_t body_at = 0;
      unsigned char* end = output.get();
      std::optional<Coder> fresh;
      if constexpr (Splittable<Coder>) {
        if (!is_turn(number)) {
          fresh_at = fresh_.fresh_from(block, 0);
          if (fresh_at < size) {
            body_at = half_a_page_on(Coder::max_output(fresh_at));
            fresh.emplace(fresh_);
            end = fresh->feed(block.subspan(fresh_at), output.get() + body_at);
          }
        }
      }
      wait_turn(number);
      unsigned char* begin = output.get();
      if (!fresh) {
        end = carried_.feed(block, begin);
      } else {
        const auto length =
            static_cast<std::size_t>(carried_.feed(block.first(fresh_at), head.get()) - head.get());
        begin = output.get() + body_at - length;
        std::memcpy(begin, head.get(), length);
        if (carried_.is_fresh()) {
          carried_ = std::move(*fresh);
        } else {
          end = carried_.feed(block.subspan(fresh_at), output.get() + body_at);
        }
      }
      out_.write_through({begin, static_cast<std::size_t>(end - begin)});
      if (out_.failed()) stop_reading();
      pass_turn(number);
    }
  }

 private:
  static constexpr std::size_t kPage = 4096;
  static Coder fresh_of(const Coder& coder) {
    if constexpr (Splittable<Coder>) {
      return coder.fresh();
    } else {
      return coder;
    }
  }
  // The first place at or after n that lies half a page into a page. The
  // kernel copies the output at full speed unless the user's bytes lie 1 to
  // 31 bytes before the file's place in a page (see zt::IoBuffer); an entry
  // whose output is as long as its input writes each block from a page's
  // start in the file, and a few bytes of head before a body that began at
  // a page would lie just there.
  static constexpr std::size_t half_a_page_on(std::size_t n) {
    return (n + kPage / 2 + kPage - 1) / kPage * kPage - kPage / 2;
  }
  // The next block into `bytes`, and its number: false at the end of the
  // input, after a read error, or once reading is stopped.
  bool read(unsigned char* bytes, std::size_t* size, std::uint64_t* number) {
    const std::lock_guard lock(read_mutex_);
    if (input_done_) return false;
    *size = in_.read_block({bytes, kPumpBlockSize});
    // A short block is the last (or the read failed).
    input_done_ = *size < kPumpBlockSize;
    if (*size == 0) return false;
    *number = next_number_++;
    return true;
  }
  void stop_reading() {
    const std::lock_guard lock(read_mutex_);
    input_done_ = true;
  }
  bool is_turn(std::uint64_t number) {
    const std::lock_guard lock(turn_mutex_);
    return turn_ == number;
  }
  // The blocks not yet written are held by distinct workers and numbered
  // from turn_ on, at most kPumpWorkers of them: each has a condition of
  // its own.
  void wait_turn(std::uint64_t number) {
    std::unique_lock lock(turn_mutex_);
    turns_[number % kPumpWorkers].wait(lock, [&] { return turn_ == number; });
  }
  void pass_turn(std::uint64_t number) {
    {
      const std::lock_guard lock(turn_mutex_);
      turn_ = number + 1;
    }
    turns_[(number + 1) % kPumpWorkers].notify_one();
  }

  zt::InputFile& in_;
  zt::OutputFile& out_;
  Coder& carried_;
  const Coder fresh_;  // copied for each block converted ahead of its turn
  std::mutex read_mutex_;
  std::uint64_t next_number_ = 0;
  bool input_done_ = false;
  std::mutex turn_mutex_;
  std::condition_variable turns_[kPumpWorkers];
  std::uint64_t turn_ = 0;
};

// False when reading failed. A failed write stops the pump; commit() reports it.
// Blocks are read straight into each worker's buffer and the coder writes
// into the buffer that goes straight to the output file: no copy on either
// side. A Splittable coder gets up to `workers` workers (1 to kPumpWorkers),
// fewer when the system gives fewer threads: the calling thread and helpers;
// another coder one, the calling thread.
template <class Coder>
bool pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder,
          std::size_t workers = pump_workers()) {
  workers = Splittable<Coder> ? std::clamp<std::size_t>(workers, 1, kPumpWorkers) : 1;
  {
    BlockRelay<Coder> relay(in, out, coder);
    const WorkerPlaces places(workers - 1);
    std::unique_ptr<QuietThread> helpers[kPumpWorkers - 1];
    for (std::size_t j = 0; j + 1 < workers; ++j) {
      const int processor = places.helper(j);
      helpers[j] = std::make_unique<QuietThread>([&relay, processor] {
        if (processor >= 0) stay_on(processor);
        relay.work();
      });
      if (!helpers[j]->started()) break;
    }
    relay.work();
  }  // the helpers are joined here, before the relay goes
  if (out.failed()) return !in.failed();
  if constexpr (requires { coder.finish(nullptr); }) {
    const zt::IoBuffer room = zt::io_buffer(Coder::max_output(0));
    out.write_through(
        {room.get(), static_cast<std::size_t>(coder.finish(room.get()) - room.get())});
  }
  return !in.failed();
}

}  // namespace xlate
