/*
 * The constructor starts a thread running make(), which opens pieces in number order and queues
 * them in ready_. Each take() raises the limit make() may work up to, then waits for the front of
 * the queue. mutex_ guards what the two share, but is let go while a file is being created.
 */
#include "piece_maker.h"

#include <algorithm>
#include <utility>

namespace xlate {

PieceMaker::PieceMaker(const zt::InputFile& in, NameOf name_of)
    : in_(in), name_of_(std::move(name_of)) {
  zt::install_cleanup_hooks();
  thread_.emplace([this] { make(); });
  if (!thread_->started()) return;
  held_.emplace(zt::HeldSignals::Which::SentEnding);
}

PieceMaker::~PieceMaker() {
  if (!thread_->started()) return;
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wanted_.notify_one();
  // Joining first leaves ready_ to this thread alone, so it is cleared without the lock.
  thread_.reset();  // joined
  ready_.clear();   // the pieces made ahead are removed
  held_.reset();
}

zt::OpenedOutput PieceMaker::take(std::uint64_t number, std::uint64_t pieces_left) {
  if (!thread_->started()) return open(number);
  zt::OpenedOutput piece;
  {
    std::unique_lock lock(mutex_);
    // Piece 1 with 10 left allows 1 to 5; with 0 left, max() still allows the piece waited for.
    wanted_up_to_ = std::max(number + std::min(pieces_left, kPiecesAhead + 1) - 1, number);
    wanted_.notify_one();
    made_.wait(lock, [&] { return !ready_.empty(); });
    piece = std::move(ready_.front());
    ready_.pop_front();
  }
  return piece;
}

void PieceMaker::make() {
  zt::take_sent_ending_signals();
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [&] { return stopped_ || (!failed_ && next_ <= wanted_up_to_); });
    if (stopped_) return;
    const std::uint64_t number = next_++;
    lock.unlock();
    zt::OpenedOutput piece = open(number);
    lock.lock();
    // The failed piece is queued too, so that take() wakes and hands it over.
    failed_ = !piece.file;
    ready_.push_back(std::move(piece));
    made_.notify_one();
  }
}

zt::OpenedOutput PieceMaker::open(std::uint64_t number) const {
  return zt::OutputFile::create_apart_from(name_of_(number), zt::OutputFile::Mode::NewOrReplace,
                                           in_);
}

}  // namespace xlate
