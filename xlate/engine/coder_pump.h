// Streams a whole input through a coder (feed(bytes, out) -> end of output,
// and finish(out) where the coder has one) into an output.
//
// Blocks are read, converted and written by a few workers at once (see
// BlockRelay), each with blocks of its own: memory stays flat whatever the
// file's size. On two processors a conversion then takes a little more than
// half as long as its reading, coding and writing one after the other.
#pragma once

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "files.h"
#include "os/threads.h"

namespace xlate {

inline constexpr std::size_t kPumpBlockSize = zt::kBlockSize;

// The pump's helpers, and the cutter's piece maker, run on these.
using zt::os::QuietThread;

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
    if (helpers == 0 || helpers >= std::size(helper_)) return;
    allowed_ = zt::os::allowed_processors();
    const int mine = zt::os::current_processor();
    if (mine < 0 || std::find(allowed_.begin(), allowed_.end(), mine) == allowed_.end() ||
        allowed_.size() < 2 || allowed_.size() > helpers + 1)
      return;
    std::size_t j = 0;
    for (const int cpu : allowed_) {
      if (cpu != mine && j < helpers) helper_[j++] = cpu;
    }
    kept_ = zt::os::stay_on(mine);
  }
  WorkerPlaces(const WorkerPlaces&) = delete;
  WorkerPlaces& operator=(const WorkerPlaces&) = delete;
  ~WorkerPlaces() {
    if (kept_) zt::os::run_on(allowed_);
  }
  // Helper j's processor, or -1 where it is left to the system.
  int helper(std::size_t j) const { return helper_[j]; }

 private:
  int helper_[kPumpWorkers];
  std::vector<int> allowed_;
  bool kept_ = false;
};

// One per processor this process may run on, up to kPumpWorkers.
inline std::size_t pump_workers() {
  std::size_t processors = std::thread::hardware_concurrency();
  // The processors this process may run on (taskset, a container's share).
  const std::vector<int> allowed = zt::os::allowed_processors();
  if (!allowed.empty()) processors = allowed.size();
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
        if (carried_is_fresh()) {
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
  static constexpr std::size_t kPage = zt::kPageSize;
  // (A coder that is not Splittable is never split: there is no fresh one.)
  bool carried_is_fresh() const {
    if constexpr (Splittable<Coder>) {
      return carried_.is_fresh();
    } else {
      return false;
    }
  }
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
        if (processor >= 0) zt::os::stay_on(processor);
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
