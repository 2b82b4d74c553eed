// Conversions the menu does not have, for the command-line form: a ZTX
// document's body straight to GB text, GB text to HZ with soft line breaks,
// and BIG5 to GB with the text's line ends and TABs kept. Coders in the
// pump's shape (see coder_pump.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "g2b_code.h"
#include "unicode_codecs.h"
#include "ztx_document.h"

namespace xlate {

// The body of a ZTX document (its header already skipped) as GB text: what
// menu entry 1 and then entry 0 give, without entry 1's line breaks. A
// document's CR ends the line as CR LF; a backslash before a single-byte
// character is kept with it, one before a code is dropped.
class ZtxToGb {
 public:
  static constexpr std::size_t max_output(std::size_t n) { return 3 * n + 3; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);

 private:
  ZtxBodyReader reader_;
};

// GB text to HZ as menu entry 1 writes it, except where a line would pass 79
// bytes: there it breaks with "~" and a line feed, which HZ readers drop (the
// run of two-byte characters closed before and opened again after), so the
// HZ gives the text back byte for byte.
class HzWithSoftBreaks {
 public:
  static constexpr std::size_t max_output(std::size_t n) { return 6 * n + 8; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  unsigned char* finish(unsigned char* out);
  // After a single-byte line end the line is empty and no run is open.
  HzWithSoftBreaks fresh() const { return HzWithSoftBreaks{}; }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;
  bool is_fresh() const { return count_ == 0 && !open_ && !has_lead_; }

 private:
  unsigned char* single(unsigned char b, unsigned char* out);
  unsigned char* code(unsigned char lead, unsigned char trail, unsigned char* out);
  unsigned char* close_run(unsigned char* out);
  int count_ = 0;      // bytes on the output line
  bool open_ = false;  // a "~{" run is open
  bool has_lead_ = false;
  unsigned char lead_ = 0;
};

// BIG5 text to GB through GB2BIG.TAB as menu entry 3 converts it, except
// that LF, CR and TAB are copied as they are (entry 3 makes every line end a
// CR and drops TABs). The characters with no code are counted.
// After a byte below 0xA1 nothing is pending: the state of fresh().
class Big5ToGbKeepingLineEnds {
 public:
  Big5ToGbKeepingLineEnds(const G2BCODE& table, bool stop_at_first)
      : table_(&table), stop_(stop_at_first) {}
  static constexpr std::size_t max_output(std::size_t n) { return n + 2; }
  unsigned char* feed(std::span<const unsigned char> bytes, unsigned char* out);
  const Misses& misses() const { return tally_.misses(); }
  Big5ToGbKeepingLineEnds fresh() const { return Big5ToGbKeepingLineEnds(*table_, stop_); }
  std::size_t fresh_from(std::span<const unsigned char> bytes, std::size_t from) const;
  bool is_fresh() const { return !has_lead_; }

 private:
  const G2BCODE* table_;
  bool stop_;
  bool has_lead_ = false;
  unsigned char lead_ = 0;
  MissTally tally_;
};

}  // namespace xlate
