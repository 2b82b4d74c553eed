#include "g2b_code.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "table_search.h"

namespace xlate {
namespace {

// Every entry of a flat array set to one code, by doubling copies.
void fill_codes(zt::Code* codes, zt::Code value) {
  codes[0] = value;
  for (std::size_t n = 1; n < G2BCODE::kCodes; n *= 2)
    std::memcpy(codes + n, codes, n * sizeof codes[0]);
}

// A 16-bit word holding two bytes as they lie in memory, first byte first.
std::uint16_t as_stored(zt::Code code) {
  const unsigned char bytes[2] = {zt::high_byte(code), zt::low_byte(code)};
  std::uint16_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A lookup's scan depends on the code looked for only where it matches: up to
// its first match, every scan reads the table the same way. So one pass that
// follows the scan of a code that never matches, and notes the first place
// where each code would have matched, answers all 65536 codes at once. The
// two lookups scan differently; each has its own follower, fed word by word.

// The GB-to-BIG5 scan: a marker, a GB code, and on a match the word after
// it. On no match the scan goes on with that same word after the GB code.
class ForwardFollower {
 public:
  explicit ForwardFollower(std::uint32_t* answers) : answers_(answers) {}
  void feed(zt::Code word) {
    if (has_pending_) {  // the word after a GB code seen for the first time
      answers_[pending_] = word + 1u;
      has_pending_ = false;
    }
    if (after_marker_) {
      after_marker_ = false;
      if (answers_[word] == G2BCODE::kNone) {
        answers_[word] = kClaimed;
        pending_ = word;
        has_pending_ = true;
      }
      return;
    }
    after_marker_ = word == zt::kTableMarker;
  }
  // The table ended right after a GB code: the lookup finds no answer.
  void finish() {
    if (has_pending_) answers_[pending_] = G2BCODE::kNone;
  }

 private:
  // Taken by the first record of its GB code, answer still to come.
  static constexpr std::uint32_t kClaimed = 0x10001;
  std::uint32_t* answers_;
  zt::Code pending_ = 0;
  bool has_pending_ = false;
  bool after_marker_ = false;
};

// The BIG5-to-GB scan: a marker, a GB code (a second marker ends the table),
// then up to four words compared with the code looked for; a marker among
// them is compared too, and then starts the next record at once.
class ReverseFollower {
 public:
  explicit ReverseFollower(std::uint32_t* answers) : answers_(answers) {}
  void feed(zt::Code word) {
    switch (state_) {
      case State::SeekMarker:
        if (word == zt::kTableMarker) state_ = State::ReadGb;
        return;
      case State::ReadGb:
        if (word == zt::kTableMarker) {
          state_ = State::Ended;
          return;
        }
        gb_ = word;
        compared_ = 0;
        state_ = State::Compare;
        return;
      case State::Compare:
        if (answers_[word] == G2BCODE::kNone) answers_[word] = gb_ + 1u;
        if (word == zt::kTableMarker) {
          state_ = State::ReadGb;
        } else if (++compared_ == 4) {
          state_ = State::SeekMarker;
        }
        return;
      case State::Ended:
        return;
    }
  }

 private:
  enum class State { SeekMarker, ReadGb, Compare, Ended };
  std::uint32_t* answers_;
  State state_ = State::SeekMarker;
  zt::Code gb_ = 0;
  int compared_ = 0;
};

}  // namespace

G2BCODE::G2BCODE() : arrays_(std::make_unique_for_overwrite<Arrays>()) {}

template <typename NextByte>
void G2BCODE::build(NextByte next_byte) {
  static_assert(kNone == 0);
  std::memset(arrays_->forward, 0, kCodes * sizeof arrays_->forward[0]);
  std::memset(arrays_->reverse, 0, kCodes * sizeof arrays_->reverse[0]);
  ForwardFollower forward(arrays_->forward);
  ReverseFollower reverse(arrays_->reverse);
  std::vector<zt::Code> words;  // only the table's words can have answers
  for (;;) {
    const int high = next_byte();
    if (high < 0) break;
    const int low = next_byte();
    if (low < 0) break;  // a lone last byte is no word
    const zt::Code word = zt::code_of(static_cast<unsigned>(high), static_cast<unsigned>(low));
    forward.feed(word);
    reverse.feed(word);
    words.push_back(word);
  }
  forward.finish();
  // The flat arrays: the substitute, and the answers where there are some.
  fill_codes(arrays_->big5_of, kBig5Substitute);
  fill_codes(arrays_->big5_pairs, as_stored(kBig5Substitute));
  fill_codes(arrays_->gb_pairs, as_stored(kGbSubstitute));
  for (const zt::Code word : words) {
    if (arrays_->forward[word] != kNone) {
      arrays_->big5_of[word] = static_cast<zt::Code>(arrays_->forward[word] - 1);
      arrays_->big5_pairs[as_stored(word)] = as_stored(arrays_->big5_of[word]);
    }
    if (arrays_->reverse[word] != kNone) {
      arrays_->gb_pairs[as_stored(word)] =
          as_stored(static_cast<zt::Code>(arrays_->reverse[word] - 1));
    }
  }
}

bool G2BCODE::load(zt::InputFile& table) {
  build([&table] { return table.get(); });
  if (!table.failed()) return true;
  build([] { return -1; });
  return false;
}

void G2BCODE::load(std::span<const unsigned char> table) {
  std::size_t pos = 0;
  build([&] { return pos < table.size() ? static_cast<int>(table[pos++]) : -1; });
}

int G2BCODE::GetPtr() {
  for (const std::string& path : gb2big_locations()) {
    // Each place was a regular file when it was found; one that has become a
    // FIFO since is passed over, not waited on.
    std::optional<zt::InputFile> table = zt::InputFile::open(path, zt::InputFile::Access::Seekable);
    if (!table) continue;  // the first that opens is used
    return load(*table) ? 0 : 1;
  }
  build([] { return -1; });
  return 1;
}

}  // namespace xlate
