// The type II dictionary of a phrase table: one 80-byte record per line of
// the table, in table order, each BIG5 character as its ZTV internal code.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace imtab2 {

inline constexpr std::size_t kMaxTableSize = 131070;  // twice 65535 bytes
inline constexpr std::size_t kRecordLength = 80;
inline constexpr std::size_t kIndexWidth = 20;

struct Dictionary {
  // The records of the lines converted, 80 bytes each.
  std::vector<unsigned char> records;
  // The lines ended so far; at a stop, the offending line is counted too.
  std::size_t line_count = 0;
  // The number of the line (from 1) whose record content reached 80 bytes;
  // conversion stopped there and its record is not in `records`.
  std::optional<std::size_t> too_long_line;
  // Table positions at which a progress dot is shown: every token that
  // starts on a multiple of 10, up to the stop. The program shows only their
  // number; the positions are kept so that the tests and the fuzzer can check
  // which token each dot belongs to, which a count cannot show.
  std::vector<std::size_t> dots;
};

// Converts a whole phrase table. A line ends at a LF that is not the second
// byte of a double-byte character, together with a CR right before it; a
// lone CR is an ordinary byte. A last line without a line end is a full line.
Dictionary convert_table(std::span<const unsigned char> table);

}  // namespace imtab2
