// GB2BIG.TAB, the GB-BIG5 code table, and its two lookups. The table is read
// once when it opens and every lookup is answered from an index that gives
// exactly what a scan of the table from byte 0 would give (see reference/g2b_scan.h):
// the first match in file order, the reverse lookup seeing only the first
// four BIG5 codes of a record, the end marker, a damaged table as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "charcodes.h"
#include "files.h"

namespace xlate {

// The substitutes for a character the table does not hold: the white square.
inline constexpr zt::Code kBig5Substitute = 0xA1BC;
inline constexpr zt::Code kGbSubstitute = 0xA1F5;

class G2BCODE {
 public:
  // An index entry for a code the table does not answer.
  static constexpr std::uint32_t kNone = 0;
  // Every 16-bit code has an entry.
  static constexpr std::size_t kCodes = 0x10000;

  G2BCODE();

  // Finds GB2BIG.TAB (see table_search.h), reads and indexes it. 0 when a
  // table is open, 1 when none could be opened and read.
  int GetPtr();
  // GB code to BIG5 code. 0 when found, else 1 and incode is kBig5Substitute.
  int G2B(zt::Code& incode) const {
    return answer(arrays_->forward[incode], kBig5Substitute, incode);
  }
  // BIG5 code to GB code. 0 when found, else 1 and incode is kGbSubstitute.
  int B2G(zt::Code& incode) const {
    return answer(arrays_->reverse[incode], kGbSubstitute, incode);
  }

  // Every GB code's answer, the substitute where the table has none: one flat
  // array, for the conversion loop of ZTX documents.
  const zt::Code* big5_codes() const { return arrays_->big5_of; }
  // The same answers as the bytes lie in memory: the 16-bit word loaded from
  // a character's two bytes indexes the word to store as its answer's two
  // bytes (one load and one store for a character, on any byte order).
  const std::uint16_t* big5_pairs() const { return arrays_->big5_pairs; }
  const std::uint16_t* gb_pairs() const { return arrays_->gb_pairs; }

  // Indexes a whole table file from where it stands. False on a read error
  // (the index then holds nothing).
  bool load(zt::InputFile& table);
  // Indexes a table held in memory.
  void load(std::span<const unsigned char> table);

 private:
  static int answer(std::uint32_t entry, zt::Code substitute, zt::Code& incode) {
    if (entry == kNone) {
      incode = substitute;
      return 1;
    }
    incode = static_cast<zt::Code>(entry - 1);
    return 0;
  }
  template <typename NextByte>
  void build(NextByte next_byte);

  // One allocation for all of them, left unset until build() sets every
  // entry: a run that opens the table pays for each page once.
  struct Arrays {
    // For each of the 65536 codes its answer plus one, or kNone (so that a
    // cleared index is all zero bytes).
    std::uint32_t forward[kCodes];
    std::uint32_t reverse[kCodes];
    zt::Code big5_of[kCodes];
    std::uint16_t big5_pairs[kCodes];
    std::uint16_t gb_pairs[kCodes];
  };
  std::unique_ptr<Arrays> arrays_;
};

}  // namespace xlate
