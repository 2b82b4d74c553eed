#include "hz_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "charcodes.h"
#include "simd/blocks.h"
#include "simd/portability.h"

namespace xlate {
namespace {

// CvtFile's three writes, on its state and the place the output goes. It
// works on a copy of CVTCODE's state: the byte stores through p could
// otherwise alias the members and force a reload after each one.
struct CvtWriter {
  static constexpr int Length = CvtState::Length;
  unsigned char* p;
  int count;
  bool ChFlag;

  void StartCh() {
    *p++ = '~';
    *p++ = '{';
    ChFlag = true;
    count += 2;
  }
  void EndCh() {
    *p++ = '~';
    *p++ = '}';
    ChFlag = false;
    count += 2;
  }
  void LineFeed() {
    *p++ = zt::kLF;
    count = 0;
  }
};

CvtWriter writer_for(const CvtState& state, unsigned char* out) {
  return {out, state.count, state.ChFlag};
}
void keep(const CvtWriter& w, CvtState& state) {
  state.count = w.count;
  state.ChFlag = w.ChFlag;
}

// A byte as it is written, "~" doubled, with no line check.
void put(CvtWriter& w, unsigned char b) {
  *w.p++ = b;
  ++w.count;
  if (b == '~') {
    *w.p++ = '~';
    ++w.count;
  }
}

// The writer's steps are inlined wherever they are called (always_inline):
// one call left out of line would keep the writer in memory instead of in
// registers for the whole fast loop.

// A single-byte character: the run closed, then on the current line or, if
// it does not fit, on the next.
ZT_ALWAYS_INLINE void single(CvtWriter& w, unsigned char b) {
  if (w.ChFlag) w.EndCh();
  const int width = b == '~' ? 2 : 1;
  if (w.count + width > CvtWriter::Length) w.LineFeed();
  put(w, b);
}

// GB text: CR and LF are copied and start a new line.
void copied_line_end(CvtWriter& w, unsigned char b) {
  if (w.ChFlag) w.EndCh();
  *w.p++ = b;
  w.count = 0;
}

// Room for one more two-byte character: inside a run it needs room for
// itself and the closing "~}", a new run for "~{" as well.
ZT_ALWAYS_INLINE void room_for_code(CvtWriter& w) {
  if (w.ChFlag) {
    if (CvtWriter::Length < w.count + 4) {
      w.EndCh();
      w.LineFeed();
      w.StartCh();
    }
  } else {
    if (CvtWriter::Length < w.count + 6) w.LineFeed();
    w.StartCh();
  }
}

ZT_ALWAYS_INLINE void code(CvtWriter& w, zt::Code gb) {
  room_for_code(w);
  const unsigned char pair[2] = {zt::high_byte(gb), zt::low_byte(gb)};
  simd::pair_minus_8080(pair, w.p);
  w.p += 2;
  w.count += 2;
}

// GB text: the run of single-byte characters other than "~", CR and LF that
// starts at p, a line at a time; returns where it ends.
template <simd::ByteBlock Block>
const unsigned char* plain_run(CvtWriter& w, const unsigned char* p, const unsigned char* end) {
  const auto other = [](const Block& b) {
    return b.at_least(zt::kLeadByte) | b.equal(zt::kCR) | b.equal(zt::kLF) | b.equal('~');
  };
  if (w.ChFlag) w.EndCh();
  for (;;) {
    if (w.count >= CvtWriter::Length) w.LineFeed();
    const std::size_t n = simd::copy_until<Block>(p, end, w.p, other);
    const auto room = static_cast<std::size_t>(CvtWriter::Length - w.count);
    const std::size_t take = n < room ? n : room;
    w.p += take;
    w.count += static_cast<int>(take);
    p += take;
    if (n <= room) return p;
  }
}

// GB text: the run of two-byte codes that starts at p (at least one whole),
// as many to a line as room_for_code allows; returns where it ends.
template <simd::ByteBlock Block>
const unsigned char* code_run(CvtWriter& w, const unsigned char* p, const unsigned char* end) {
  const auto single_byte = [](const Block& b) { return b.below(zt::kLeadByte); };
  for (;;) {
    room_for_code(w);
    const std::size_t pairs = simd::transform_pairs_until<Block, true>(p, end, w.p, single_byte);
    const auto fit = static_cast<std::size_t>((CvtWriter::Length - w.count - 2) / 2);
    const std::size_t take = pairs < fit ? pairs : fit;
    w.p += 2 * take;
    w.count += static_cast<int>(2 * take);
    p += 2 * take;
    if (pairs <= fit) return p;
  }
}

// What is written before a segment of GB text (see segments()), by whether
// the line breaks first, the kind of its first character and whether a run
// is open: 8 break + 4 code + 2 open + tilde.
struct Prefix {
  unsigned char bytes[4];
  unsigned size;
};
constexpr Prefix kPrefixes[16] = {
    {{0, 0, 0, 0}, 0},          {{'~', 0, 0, 0}, 1},         {{'~', '}', 0, 0}, 2},
    {{'~', '}', '~', 0}, 3},    {{'~', '{', 0, 0}, 2},       {{'~', '{', 0, 0}, 2},
    {{0, 0, 0, 0}, 0},          {{0, 0, 0, 0}, 0},           {{zt::kLF, 0, 0, 0}, 1},
    {{zt::kLF, 0, 0, 0}, 1},    {{'~', '}', zt::kLF, 0}, 3}, {{'~', '}', zt::kLF, 0}, 3},
    {{zt::kLF, 0, 0, 0}, 1},    {{zt::kLF, 0, 0, 0}, 1},     {{'~', '}', zt::kLF, 0}, 3},
    {{'~', '}', zt::kLF, 0}, 3}};

// What a segment that fits on its line starts with, by whether it is codes
// (1), whether its first byte stops a run of single-byte characters (a code
// or a "~", 2) and whether a run is open (4): its prefix, and how many of its
// bytes fit after it: the line's room less this prefix and, after codes, the
// "~}" still to come. (Numbered so from the masks' lowest bits at once; the
// places 1 and 5, a code that stops nothing, never come.)
struct SegmentStart {
  unsigned char bytes[4];
  unsigned size;
  int limit;
  int unused;  // a power of two in size, for the lookup
};
constexpr SegmentStart segment_start(unsigned index) {
  const unsigned code = index & 1u;
  const unsigned tilde = (index >> 1 & 1u) & ~code;
  const unsigned open = index >> 2;
  const Prefix& prefix = kPrefixes[code << 2 | open << 1 | tilde];
  const int size = static_cast<int>(prefix.size);
  return {{prefix.bytes[0], prefix.bytes[1], prefix.bytes[2], prefix.bytes[3]},
          prefix.size,
          CvtState::Length - size - 2 * static_cast<int>(code),
          0};
}
constexpr SegmentStart kSegmentStarts[8] = {segment_start(0), segment_start(1), segment_start(2),
                                            segment_start(3), segment_start(4), segment_start(5),
                                            segment_start(6), segment_start(7)};

// GB text: the run, line end or "~" that starts at p, p + 1 before end.
template <simd::ByteBlock Block>
const unsigned char* step(CvtWriter& w, const unsigned char* p, const unsigned char* end) {
  const unsigned char b = *p;
  if (b >= zt::kLeadByte) return code_run<Block>(w, p, end);
  if (b == zt::kCR || b == zt::kLF) {
    copied_line_end(w, b);
    return p + 1;
  }
  if (b == '~') {
    single(w, b);
    return p + 1;
  }
  return plain_run<Block>(w, p, end);
}

// Bit k for byte k of a segment's 32, from the masks of its two blocks.
constexpr std::uint64_t segment_mask(unsigned low, unsigned high) {
  return std::uint64_t{low} | std::uint64_t{high} << simd::kWidth;
}

// What the 32 bytes at a segment's start say of it.
struct SegmentShape {
  std::uint64_t stop;       // the segment ends at its lowest bit, its length
  std::uint64_t line_ends;  // the CRs and LFs
  std::uint64_t single;     // all ones for single-byte characters, else 0
  unsigned code;            // 1 for two-byte codes
  unsigned stops_first;     // its first byte ends a run of single-byte characters
  unsigned first_tilde;     // its first byte is a "~"
};

template <simd::ByteBlock Block>
SegmentShape segment_shape(const Block& b0, const Block& b1) {
  constexpr std::uint64_t kPastEnd = std::uint64_t{1} << (2 * simd::kWidth);
  constexpr std::uint64_t kFirstBytes = 0x55555555;
  const std::uint64_t high =
      segment_mask(b0.at_least_low(zt::kLeadByte), b1.at_least_low(zt::kLeadByte));
  // The bytes that end a run of single-byte characters: codes and "~"s.
  const std::uint64_t stops = segment_mask(b0.at_least_low_or_equal(zt::kLeadByte, '~'),
                                           b1.at_least_low_or_equal(zt::kLeadByte, '~'));
  const auto code = static_cast<unsigned>(high & 1u);
  const std::uint64_t single = std::uint64_t{code} - 1u;
  // (Chosen by masks: as a branch or a conditional move, GCC made it a branch
  // that the data mispredicted.)
  const std::uint64_t stop =
      (~high & kFirstBytes & ~single) | (stops & ~std::uint64_t{1} & single) | kPastEnd;
  return {stop,
          segment_mask(b0.equal_either(zt::kCR, zt::kLF), b1.equal_either(zt::kCR, zt::kLF)),
          single,
          code,
          static_cast<unsigned>(stops & 1u),
          static_cast<unsigned>((stops ^ high) & 1u)};
}

// The line's count after a segment of n bytes that fits, from the count
// before them (its prefix included): the bytes after its last line end, or
// all of them on the same line, chosen by masks too (63 ^ countl_zero is the
// highest bit's place: of ends << 1 | 1, the bytes through the last end).
inline int count_after(const SegmentShape& s, unsigned n, int before) {
  // The line ends before the segment's end (the byte there is none).
  const std::uint64_t ends = s.line_ends & (s.stop ^ (s.stop - 1u)) & s.single;
  const int through_last_end = 63 ^ std::countl_zero(ends << 1 | 1u);
  const int no_end = -static_cast<int>(ends == 0);
  return static_cast<int>(n) - through_last_end + (before & no_end);
}

struct Cut {
  unsigned char* o;  // the end of what is written
  int take;          // the bytes of the segment taken
};

// Where the line reaches its limit inside a segment (room: the bytes that
// fit), only the part that fits is taken, or when none does the line break
// alone: the next segment goes on from there. Written again over what was
// written as if it fitted.
template <simd::ByteBlock Block>
Cut cut_at_limit(unsigned char* o, const Block& t0, const Block& t1, int room,
                 const SegmentShape& s, unsigned open) {
  const int take = std::max(room, 0) & ~static_cast<int>(s.code);
  const unsigned line_break = take == 0;
  const Prefix& prefix = kPrefixes[line_break << 3 | s.code << 2 | open << 1 | s.first_tilde];
  std::memcpy(o, prefix.bytes, sizeof prefix.bytes);
  o += prefix.size;
  t0.store(o);
  t1.store(o + simd::kWidth);
  o += take;
  // The part that fits is followed by the line break (after codes, their
  // run closed first): the next character would not fit either.
  const Prefix& after = kPrefixes[8u | s.code << 2 | s.code << 1];
  std::memcpy(o, after.bytes, sizeof after.bytes);
  o += line_break != 0 ? 0 : after.size;
  return {o, take};
}

// GB text a segment at a time, from p while 32 bytes are left; returns where
// it stopped. A segment is what two stores of 16 bytes can write: up to 32
// bytes of one kind, two-byte codes or single-byte characters (a "~" only as
// its first), cut where the line reaches its limit; a segment that has no
// room at all is the line break alone. Kind, length and break are chosen by
// masks and arithmetic; the one branch, whether the line reaches its limit
// inside the segment, goes the same way for all but about one segment in
// ten of real text. Writes up to 32 bytes past its output.
template <simd::ByteBlock Block>
const unsigned char* segments(CvtWriter& w, const unsigned char* p, const unsigned char* end) {
  constexpr std::size_t kSegment = 2 * simd::kWidth;
  unsigned char* o = w.p;
  int count = w.count;
  unsigned open = w.ChFlag;
  if (end - p < static_cast<std::ptrdiff_t>(kSegment)) return p;
  const unsigned char* const last = end - kSegment;  // the last start with 32 bytes to read
  while (p <= last) {
    const Block b0(p), b1(p + simd::kWidth);
    const SegmentShape s = segment_shape(b0, b1);
    const auto n = static_cast<unsigned>(std::countr_zero(s.stop));
    // Room on the line: for single-byte characters up to the first line end
    // (after it the 32 bytes fit), for codes with the "~}" still to come.
    const SegmentStart& start = kSegmentStarts[s.code | s.stops_first << 1 | open << 2];
    // (Unclamped: limit - count is below 0 only where the segment's first
    // byte does not fit either, since an open run's line is never past 77.)
    const bool fits = std::countr_zero((s.line_ends & s.single) | s.stop) <= start.limit - count;
    // The common segment is written as if it fits, before the branch, and
    // its count and length wait for nothing else.
    std::memcpy(o, start.bytes, sizeof start.bytes);
    const Block t0 = b0.pairs_minus_8080_if_bit(s.code);
    const Block t1 = b1.pairs_minus_8080_if_bit(s.code);
    t0.store(o + start.size);
    t1.store(o + start.size + simd::kWidth);
    if (fits) [[likely]] {
      count = count_after(s, n, count + static_cast<int>(start.size));
      o += start.size + n;
      open = s.code;
      p += n;
      continue;
    }
    const Cut cut = cut_at_limit(o, t0, t1, start.limit - count, s, open);
    o = cut.o;
    count = 0;
    open = 0;
    p += cut.take;
  }
  w.p = o;
  w.count = count;
  w.ChFlag = open != 0;
  return p;
}

// What the document reader hands over (see ZtxBodyReader).
struct BodyWriter {
  CvtWriter& w;

  void single(unsigned char b) { xlate::single(w, b); }
  void backslash() { xlate::single(w, '\\'); }
  // A document's CR ends the line as CR LF.
  void line_end() {
    if (w.ChFlag) w.EndCh();
    *w.p++ = zt::kCR;
    w.LineFeed();
  }
  // A backslash before a single-byte character is kept with it.
  void escaped(unsigned char b) {
    if (w.ChFlag) w.EndCh();
    if (w.count >= CvtWriter::Length) {
      w.LineFeed();
      put(w, '\\');
      put(w, b);
      return;
    }
    put(w, '\\');
    if (b == zt::kCR) {
      line_end();
    } else {
      xlate::single(w, b);
    }
  }
  void code(zt::Code gb) { xlate::code(w, gb); }
  // The backslash before the code is a single-byte character: it has closed
  // the run, and the code starts a new one.
  void escaped_code(zt::Code gb) {
    if (w.ChFlag) w.EndCh();
    xlate::code(w, gb);
  }
};

}  // namespace

CVTCODE::CVTCODE(bool ztx_document, simd::Loop loop)
    : ztx_document_(ztx_document), loop_(simd::runnable(loop)) {}

unsigned char* CVTCODE::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  if (!ztx_document_) {
    return simd::with_blocks(loop_, [&](auto blocks) {
      return feed_gb_text<typename decltype(blocks)::Block>(bytes, out);
    });
  }
  CvtWriter w = writer_for(state_, out);
  BodyWriter body{w};
  ztx_.feed(bytes, body);
  keep(w, state_);
  return w.p;
}

// GB text goes a run at a time: bytes of 0x7F or more start a two-byte code,
// CR and LF end lines.
template <class Block>
unsigned char* CVTCODE::feed_gb_text(std::span<const unsigned char> bytes, unsigned char* out) {
  CvtWriter w = writer_for(state_, out);
  const unsigned char* p = bytes.data();
  const unsigned char* const end = p + bytes.size();
  if (has_lead_ && p < end) {
    code(w, zt::code_of(lead_, *p++));
    has_lead_ = false;
  }
  p = segments<Block>(w, p, end);
  while (p < end) {
    if (*p >= zt::kLeadByte && p + 1 == end) {  // its second byte is in the next piece
      has_lead_ = true;
      lead_ = *p++;
      break;
    }
    p = step<Block>(w, p, end);
  }
  keep(w, state_);
  return w.p;
}

CVTCODE CVTCODE::fresh() const {
  return CVTCODE(ztx_document_, loop_);
}

std::size_t CVTCODE::fresh_from(std::span<const unsigned char> bytes, std::size_t from) const {
  if (ztx_document_) return bytes.size();
  for (std::size_t p = std::max<std::size_t>(from, 2); p < bytes.size(); ++p) {
    const unsigned char b = bytes[p - 1];
    if ((b == zt::kLF || b == zt::kCR) && bytes[p - 2] < zt::kLeadByte) return p;
  }
  return bytes.size();
}

unsigned char* CVTCODE::finish(unsigned char* out) {
  CvtWriter w = writer_for(state_, out);
  if (w.ChFlag) w.EndCh();
  keep(w, state_);
  return w.p;
}

}  // namespace xlate
