// GB text or a ZTX document body to HZ text: runs of two-byte characters go
// between "~{" and "~}" with 0x80 taken off each byte, a "~" is written "~~",
// and no output line is longer than 79 bytes (line end not counted).
#pragma once

#include <cstddef>
#include <span>

#include "simd/implementation.h"
#include "ztx_document.h"

namespace xlate {

// The longest HZ output line, line end not counted.
inline constexpr int kHzLineLength = 79;

// What CvtFile keeps from one byte to the next, under the names of the word
// processor's own description.
struct CvtState {
  static constexpr int Length = kHzLineLength;
  int count = 0;        // bytes on the current output line
  bool ChFlag = false;  // a "~{" run is open
};

class CVTCODE {
 public:
  // ztx_document: the bytes are a document body (the header already skipped).
  // A loop that does not run here gives way to the best after it that does.
  explicit CVTCODE(bool ztx_document, simd::Loop loop = simd::best_loop());

  // Room that feed() may need for an input of n bytes, and finish() always
  // (it writes whole blocks of 16 bytes at a time: up to 15 bytes past its
  // output, or 35 while 32 input bytes are still to come, within their room).
  static constexpr std::size_t max_output(std::size_t n) { return 5 * n + 2 + 16; }

  // Encodes the next bytes of the input into out, which has room for
  // max_output(bytes.size()); returns the end of what was written.
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  // Ends the text: closes an open "~{" run (an incomplete character is dropped).
  unsigned char* finish(unsigned char* out);
  // GB text: after a single-byte line end (a CR or LF after a byte below the
  // lead bytes) the line is empty, no run is open and nothing is pending:
  // the state of fresh() (see Splittable in coder_pump.h). A document never
  // has such a place here.
  CVTCODE fresh() const;
  bool is_fresh() const {
    return !ztx_document_ && !has_lead_ && state_.count == 0 && !state_.ChFlag;
  }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;

 private:
  template <class Block>
  unsigned char* feed_gb_text(std::span<const unsigned char> bytes, unsigned char* out);

  bool ztx_document_;
  simd::Loop loop_;
  CvtState state_;
  // GB text: the piece ended after the first byte of a code.
  bool has_lead_ = false;
  unsigned char lead_ = 0;
  ZtxBodyReader ztx_;
};

}  // namespace xlate
