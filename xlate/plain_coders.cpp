/*
 * Converts a ZTX body to GB, GB to HZ with soft breaks, and BIG5 to GB, a piece of input at a
 * time. A feed call writes at out and returns the new end; the two coders that pair bytes
 * themselves keep a lone first byte for the next call, so pieces must come in order. The HZ
 * coder's single and code share the line count and the open-run flag, and its finish must follow
 * the last piece to close a run.
 */
#include "plain_coders.h"

#include "charcodes.h"
#include "hz_encoder.h"

namespace xlate {
namespace {

// What the document reader hands over, written as GB text.
struct GbWriter {
  // The next free place in the caller's buffer. Nothing here checks the room, so it must cover an
  // escaped CR, which takes three bytes.
  unsigned char* p;

  void single(unsigned char b) { *p++ = b; }
  void backslash() { *p++ = '\\'; }
  void line_end() {
    *p++ = zt::kCR;
    *p++ = zt::kLF;
  }
  void escaped(unsigned char b) {
    *p++ = '\\';
    if (b == zt::kCR) {
      line_end();
    } else {
      *p++ = b;
    }
  }
  void code(zt::Code gb) {
    *p++ = zt::high_byte(gb);
    *p++ = zt::low_byte(gb);
  }
  void escaped_code(zt::Code gb) { code(gb); }
};

// The longest HZ line before its soft break's "~" (so that with it the line
// is as long as entry 1's longest).
constexpr int kSoftLength = CvtState::Length - 1;

unsigned char* soft_break(unsigned char* out) {
  *out++ = '~';
  *out++ = zt::kLF;
  return out;
}

}  // namespace

unsigned char* ZtxToGb::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  GbWriter writer{out};
  reader_.feed(bytes, writer);
  return writer.p;
}

unsigned char* HzWithSoftBreaks::close_run(unsigned char* out) {
  if (!open_) return out;
  *out++ = '~';
  *out++ = '}';
  count_ += 2;
  open_ = false;
  return out;
}

unsigned char* HzWithSoftBreaks::single(unsigned char b, unsigned char* out) {
  // A run's "~}" always fits: a code is taken only with room for it.
  out = close_run(out);
  if (b == zt::kCR || b == zt::kLF) {
    *out++ = b;
    count_ = 0;
    return out;
  }
  const int width = b == '~' ? 2 : 1;
  if (count_ + width > kSoftLength) {
    out = soft_break(out);
    count_ = 0;
  }
  *out++ = b;
  if (b == '~') *out++ = '~';
  count_ += width;
  return out;
}

// While a run is open count_ stays at 76 or less, so "~}" ends by 78 and a soft "~" by 79. At 75,
// 75 + 4 passes 78: the run closes at 77, the line breaks, and the code goes into a new run,
// leaving count_ at 4.
unsigned char* HzWithSoftBreaks::code(unsigned char lead, unsigned char trail, unsigned char* out) {
  // Room for the code and the "~}" after it, and for "~{" when a run starts.
  if (open_ && count_ + 4 > kSoftLength) out = close_run(out);
  if (!open_) {
    if (count_ + 6 > kSoftLength) {
      out = soft_break(out);
      count_ = 0;
    }
    *out++ = '~';
    *out++ = '{';
    count_ += 2;
    open_ = true;
  }
  *out++ = static_cast<unsigned char>(lead - 0x80);
  *out++ = static_cast<unsigned char>(trail - 0x80);
  count_ += 2;
  return out;
}

unsigned char* HzWithSoftBreaks::feed(std::span<const unsigned char> bytes, unsigned char* out) {
  for (const unsigned char b : bytes) {
    if (has_lead_) {
      // The second byte is taken whatever its value, so a "~" or line feed there does not reach
      // single().
      has_lead_ = false;
      out = code(lead_, b, out);
    } else if (b >= zt::kLeadByte) {
      has_lead_ = true;
      lead_ = b;
    } else {
      out = single(b, out);
    }
  }
  return out;
}

unsigned char* HzWithSoftBreaks::finish(unsigned char* out) {
  has_lead_ = false;  // a character cut off by the end is dropped
  return close_run(out);
}

std::size_t HzWithSoftBreaks::fresh_from(std::span<const unsigned char> bytes,
                                         std::size_t from) const {
  // Two bytes of context are needed: a CR or LF after a lead byte may be the second half of a
  // code.
  for (std::size_t p = from < 2 ? 2 : from; p < bytes.size(); ++p) {
    const unsigned char b = bytes[p - 1];
    if ((b == zt::kLF || b == zt::kCR) && bytes[p - 2] < zt::kLeadByte) return p;
  }
  return bytes.size();
}

std::size_t Big5ToGbKeepingLineEnds::fresh_from(std::span<const unsigned char> bytes,
                                                std::size_t from) const {
  for (std::size_t p = from < 1 ? 1 : from; p < bytes.size(); ++p) {
    if (bytes[p - 1] < zt::kBig5LeadByte) return p;
  }
  return bytes.size();
}

unsigned char* Big5ToGbKeepingLineEnds::feed(std::span<const unsigned char> bytes,
                                             unsigned char* out) {
  std::uint64_t at = tally_.offset();
  for (const unsigned char b : bytes) {
    if (stop_ && tally_.misses().count != 0) break;
    ++at;
    if (has_lead_) {
      has_lead_ = false;
      zt::Code code = zt::code_of(lead_, b);
      if (table_->B2G(code) != 0) {
        // at is one past the second byte, so at - 2 is the first byte's offset: 100 for a code at
        // 100 and 101. Without stop_ the miss is counted and a code still written.
        tally_.add(at - 2);
        if (stop_) break;
      }
      *out++ = zt::high_byte(code);
      *out++ = zt::low_byte(code);
    } else if (b >= zt::kBig5LeadByte) {
      has_lead_ = true;
      lead_ = b;
    } else if (b >= 0x20 || b == zt::kCR || b == zt::kLF || b == '\t') {
      *out++ = b;
    }
  }
  tally_.read(bytes.size());
  return out;
}

}  // namespace xlate
