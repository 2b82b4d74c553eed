// The reader of a character-type input table: each row is an index string of
// one to eight keyboard characters, a space, and one double-byte Chinese
// character, GB or BIG5, then the line end (LF, or CR LF).
#pragma once

#include <cstddef>
#include <span>

#include "charcodes.h"

namespace imtab1 {

// The most rows a table may have.
inline constexpr int kMaxLine = 16000;
inline constexpr std::size_t kIndexLength = 8;

// One row of the table.
struct BUF {
  // The index string, lower-cased, padded with spaces to 8 characters, NUL at 8.
  char String[kIndexLength + 1];
  // The character's ZTV internal code, high byte first.
  unsigned char Chinese[2];
};

// What one call of GetLine found. Each error has its message slot
// (error_slots.h).
enum class LineResult {
  Row,           // a row was read
  End,           // no further row
  BadIndexByte,  // a byte that may not stand in an index string
  LeadingSpace,  // the row begins with a space
  NoCharacter,   // the line (or the file) ends before the character is complete
  IndexTooLong,  // more than 8 index characters
};

// Reads the next row from in (anything with int get(), -1 at the end). A row
// never takes bytes from the next line: it ends at its LF (any CR before it
// belongs to the line end), or at the end of the file for a last row without
// a line end.
template <class Source>
LineResult GetLine(Source& in, BUF& row) {
  constexpr int kSpace = 0x20;
  using zt::kCR, zt::kLF, zt::kLeadByte;
  for (std::size_t i = 0; i < kIndexLength; ++i) row.String[i] = ' ';
  row.String[kIndexLength] = '\0';

  // The index string, closed by a space.
  for (std::size_t pos = 0;; ++pos) {
    const int c = in.get();
    if (c < 0) return pos == 0 ? LineResult::End : LineResult::NoCharacter;
    if (c == kSpace) {
      if (pos == 0) return LineResult::LeadingSpace;
      break;
    }
    if (c < 0x21 || c > 0x7E) return LineResult::BadIndexByte;
    if (pos == kIndexLength) return LineResult::IndexTooLong;
    row.String[pos] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }

  // Whatever stands before the character is skipped, but not the line end.
  int lead = in.get();
  while (lead >= 0 && lead < kLeadByte && lead != kLF) lead = in.get();
  if (lead < 0 || lead == kLF) return LineResult::NoCharacter;

  const int trail = in.get();
  if (trail < 0 || trail == kLF) return LineResult::NoCharacter;
  int next = -2;  // the byte after a CR trail byte, once read
  if (trail == kCR) {
    // A CR is a trail byte only when it is not the start of the line end.
    next = in.get();
    if (next < 0 || next == kLF) return LineResult::NoCharacter;
  }
  zt::Code code = zt::code_of(static_cast<unsigned>(lead), static_cast<unsigned>(trail));
  zt::BIG2ZTV(code);
  row.Chinese[0] = zt::high_byte(code);
  row.Chinese[1] = zt::low_byte(code);

  // The rest of the line is ignored, up to and including its LF.
  for (int c = next; c != kLF && c != -1; c = in.get()) {
  }
  return LineResult::Row;
}

}  // namespace imtab1
