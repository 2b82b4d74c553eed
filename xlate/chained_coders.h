// Coders that the command-line form builds from the menu's coders: two in a
// row, a document's header checked and skipped, the first bytes of an input
// fed back in, and the table conversions with their characters that had no
// code counted. Each has the shape the pump drives (see coder_pump.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "charcodes.h"
#include "coder_pump.h"
#include "g2b_code.h"
#include "unicode_codecs.h"
#include "ztx_document.h"

namespace xlate {

template <class Coder>
concept Finishing = requires(Coder& c, unsigned char* out) {
  { c.finish(out) } -> std::same_as<unsigned char*>;
};
template <class Coder>
concept Counting = requires(const Coder& c) {
  { c.misses() } -> std::convertible_to<Misses>;
};

// Whether a coder's miss offsets are offsets of its own input (a chain that
// counts in its second stage counts in the text between the two).
template <class Coder>
constexpr bool counts_its_input() {
  if constexpr (requires { Coder::kCountsInput; }) {
    return Coder::kCountsInput;
  } else {
    return true;
  }
}

template <class Coder>
unsigned char* finish_of(Coder& coder, unsigned char* out) {
  if constexpr (Finishing<Coder>) {
    return coder.finish(out);
  } else {
    return out;
  }
}

// First's output is Second's input, a slice at a time through a buffer of
// bounded size. Where both count, the counts are Second's over First's text.
template <class First, class Second>
class Chain {
 public:
  static constexpr std::size_t kSlice = std::size_t{1} << 14;
  Chain(First first, Second second)
      : first_(std::move(first)), second_(std::move(second)), middle_(First::max_output(kSlice)) {}
  // Each slice's output is bounded by the slice's own; the last adds
  // First's finish and Second's after it.
  static constexpr std::size_t max_output(std::size_t n) {
    const std::size_t slices = n / kSlice + 1;
    return Second::max_output(First::max_output(n)) +
           slices * Second::max_output(First::max_output(0)) +
           Second::max_output(First::max_output(0)) + Second::max_output(0);
  }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kSlice);
      unsigned char* end = first_.feed(bytes.first(n), middle_.data());
      out = second_.feed({middle_.data(), static_cast<std::size_t>(end - middle_.data())}, out);
      bytes = bytes.subspan(n);
    }
    return out;
  }
  unsigned char* finish(unsigned char* out) {
    unsigned char* end = finish_of(first_, middle_.data());
    out = second_.feed({middle_.data(), static_cast<std::size_t>(end - middle_.data())}, out);
    return finish_of(second_, out);
  }
  // The stage that counts: the first, where it does.
  Misses misses() const requires Counting<First> || Counting<Second> {
    if constexpr (Counting<First>) {
      return first_.misses();
    } else {
      return second_.misses();
    }
  }
  static constexpr bool kCountsInput = Counting<First> && counts_its_input<First>();
  // Fresh where the first stage is fresh, when the second is then fresh too.
  Chain fresh() const requires Splittable<First> && Splittable<Second> {
    return Chain(first_.fresh(), second_.fresh());
  }
  std::size_t fresh_from(std::span<const unsigned char> bytes,
                         std::size_t from) const requires Splittable<First> && Splittable<Second> {
    return first_.fresh_from(bytes, from);
  }
  bool is_fresh() const requires Splittable<First> && Splittable<Second> {
    return first_.is_fresh() && second_.is_fresh();
  }

 private:
  First first_;
  Second second_;
  std::vector<unsigned char> middle_;
};

// A ZTX document's coder, fed from its first byte: the 40-byte header is
// looked at (kind()) and, unless the coder reads it itself, left out.
template <class Coder>
class AfterHeader {
 public:
  explicit AfterHeader(Coder coder, bool skip = true) : coder_(std::move(coder)), skip_(skip) {}
  static constexpr std::size_t max_output(std::size_t n) { return Coder::max_output(n); }
  static constexpr bool kCountsInput = counts_its_input<Coder>();
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
    const auto header =
        static_cast<std::size_t>(std::min<std::uint64_t>(kZtxHeaderSize - seen_, bytes.size()));
    for (std::size_t k = 0; k < header; ++k) {
      if (seen_ + k < head_.size()) head_[seen_ + k] = bytes[k];
    }
    seen_ += header;
    if (skip_) bytes = bytes.subspan(header);
    return coder_.feed(bytes, out);
  }
  unsigned char* finish(unsigned char* out) { return finish_of(coder_, out); }
  // The kind of document the header said, once it has been read.
  InputKind kind() const { return seen_ < head_.size() ? InputKind::Text : input_kind(head_); }
  // Offsets in the whole document.
  Misses misses() const requires Counting<Coder> {
    Misses misses = coder_.misses();
    if (skip_ && misses.count != 0) misses.first += kZtxHeaderSize;
    return misses;
  }

 private:
  Coder coder_;
  bool skip_;
  std::uint64_t seen_ = 0;
  std::array<unsigned char, 4> head_{};
};

// A coder fed the first bytes of its input again (read ahead to tell a
// document from text), before the rest.
template <class Coder>
class AfterHead {
 public:
  AfterHead(Coder coder, std::span<const unsigned char> head) : coder_(std::move(coder)) {
    size_ = std::min(head.size(), head_.size());
    std::copy_n(head.begin(), size_, head_.begin());
  }
  static constexpr std::size_t kHead = 4;
  static constexpr std::size_t max_output(std::size_t n) {
    return Coder::max_output(kHead) + Coder::max_output(n);
  }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
    out = feed_head(out);
    return coder_.feed(bytes, out);
  }
  unsigned char* finish(unsigned char* out) { return finish_of(coder_, feed_head(out)); }
  static constexpr bool kCountsInput = counts_its_input<Coder>();
  Misses misses() const requires Counting<Coder> { return coder_.misses(); }

 private:
  unsigned char* feed_head(unsigned char* out) {
    if (fed_) return out;
    fed_ = true;
    return coder_.feed({head_.data(), size_}, out);
  }
  Coder coder_;
  std::array<unsigned char, kHead> head_{};
  std::size_t size_ = 0;
  bool fed_ = false;
};

// Menu entries 2 and 3 with their characters that had no code counted: the
// bytes are read as the entry reads them, and a code the table does not
// answer is counted at the offset of its first byte. With stop_at_first the
// coder is given nothing from the first one on. Fresh where the entry's
// coder is: a character starts there and the count's reader has no lead
// byte pending either.
template <class Coder>
class Counted {
 public:
  // GB text or a document (its header in the bytes) to BIG5, or BIG5 to GB.
  enum class Way { GbToBig5, Big5ToGb };
  Counted(Coder coder, const G2BCODE& table, Way way, bool ztx_document, bool stop_at_first)
      : coder_(std::move(coder)),
        table_(&table),
        way_(way),
        ztx_(ztx_document),
        header_left_(ztx_document ? kZtxHeaderSize : 0),
        stop_(stop_at_first) {}
  static constexpr std::size_t max_output(std::size_t n) { return Coder::max_output(n); }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out) {
    if (stop_ && tally_.misses().count != 0) return out;
    const std::size_t taken = scan(bytes);
    return coder_.feed(bytes.first(taken), out);
  }
  const Misses& misses() const { return tally_.misses(); }
  Counted fresh() const {
    Counted fresh(coder_.fresh(), *table_, way_, ztx_, stop_);
    fresh.header_left_ = 0;
    return fresh;
  }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
    return coder_.fresh_from(bytes, from);
  }
  bool is_fresh() const { return coder_.is_fresh() && !has_lead_ && header_left_ == 0; }

 private:
  // Counts the bytes' misses; with stop_, the bytes before the first.
  std::size_t scan(std::span<const unsigned char> bytes) {
    const unsigned char lead_from = way_ == Way::GbToBig5 ? zt::kLeadByte : zt::kBig5LeadByte;
    const std::uint64_t base = tally_.offset();
    std::size_t taken = bytes.size();
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const unsigned char b = bytes[k];
      if (header_left_ != 0) {
        --header_left_;
      } else if (has_lead_) {
        has_lead_ = false;
        zt::Code code = zt::code_of(lead_, b);
        if (ztx_) zt::ZTXTOGB(code);
        const int missing = way_ == Way::GbToBig5 ? table_->G2B(code) : table_->B2G(code);
        if (missing != 0) {
          tally_.add(base + k - 1);
          if (stop_) {
            taken = k == 0 ? 0 : k - 1;
            break;
          }
        }
      } else if (b >= lead_from) {
        has_lead_ = true;
        lead_ = b;
      }
    }
    tally_.read(bytes.size());
    return taken;
  }
  Coder coder_;
  const G2BCODE* table_;
  Way way_;
  bool ztx_;
  std::uint64_t header_left_;
  bool stop_;
  bool has_lead_ = false;
  unsigned char lead_ = 0;
  MissTally tally_;
};

}  // namespace xlate
