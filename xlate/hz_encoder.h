// GB text or a ZTX document body to HZ text: runs of two-byte characters go
// between "~{" and "~}" with 0x80 taken off each byte, a "~" is written "~~",
// and no output line is longer than 79 bytes (line end not counted).
#pragma once

#include <cstddef>
#include <span>

#include "charcodes.h"
#include "ztx_document.h"

namespace xlate {

class CVTCODE {
 public:
  // The longest output line, line end not counted.
  static constexpr int Length = 79;

  // ztx_document: the bytes are a document body (the header already skipped).
  explicit CVTCODE(bool ztx_document);

  // Room that feed() may need for an input of n bytes, and finish() always.
  static constexpr std::size_t max_output(std::size_t n) { return 5 * n + 2; }

  // Encodes the next bytes of the input into out, which has room for
  // max_output(bytes.size()); returns the end of what was written.
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  // Ends the text: closes an open "~{" run (an incomplete character is dropped).
  unsigned char* finish(unsigned char* out);

  // What the readers hand over; public so that the readers can call it.
  struct Writer {
    unsigned char* p = nullptr;
    int count = 0;        // bytes on the current output line
    bool ChFlag = false;  // a "~{" run is open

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
      *p++ = '\n';
      count = 0;
    }
    // One single-byte character on the current line, or the next one if full.
    void put_single(unsigned char b) {
      const int width = b == '~' ? 2 : 1;
      if (count + width > Length) LineFeed();
      put_raw(b);
    }
    // The character's bytes ("~" doubled) with no line check.
    void put_raw(unsigned char b) {
      *p++ = b;
      count += 1;
      if (b == '~') {
        *p++ = '~';
        count += 1;
      }
    }
    void single(unsigned char b) {
      if (ChFlag) EndCh();
      put_single(b);
    }
    // GB text: CR and LF are copied and start a new line.
    void copied_line_end(unsigned char b) {
      if (ChFlag) EndCh();
      *p++ = b;
      count = 0;
    }
    // Document: CR ends the line as CR LF.
    void line_end() {
      if (ChFlag) EndCh();
      *p++ = '\r';
      LineFeed();
    }
    void backslash() { single('\\'); }
    // Document: a backslash before a single-byte character is kept with it.
    void escaped(unsigned char b) {
      if (ChFlag) EndCh();
      if (count >= Length) {
        LineFeed();
        *p++ = '\\';
        count += 1;
        put_raw(b);
        return;
      }
      *p++ = '\\';
      count += 1;
      if (b == '\r') {
        line_end();
      } else {
        put_single(b);
      }
    }
    // Document: the backslash before the code has closed the run.
    void escaped_code(zt::Code gb) {
      if (ChFlag) EndCh();
      code(gb);
    }
    void code(zt::Code gb) {
      const zt::Code hz = static_cast<zt::Code>(gb - 0x8080);
      if (ChFlag) {
        if (Length < count + 4) {
          EndCh();
          LineFeed();
          StartCh();
        }
      } else {
        if (Length < count + 6) LineFeed();
        StartCh();
      }
      *p++ = zt::high_byte(hz);
      *p++ = zt::low_byte(hz);
      count += 2;
    }
  };

 private:
  // GB text: bytes of 0x7F or more start a two-byte code, CR and LF end lines.
  struct GbTextReader {
    bool in_code = false;
    unsigned char lead = 0;
  };

  bool ztx_document_;
  Writer writer_;
  GbTextReader gb_;
  ZtxBodyReader ztx_;
};

}  // namespace xlate
