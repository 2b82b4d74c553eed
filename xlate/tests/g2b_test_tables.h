// Small GB2BIG.TAB tables for the tests, written as 16-bit words.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "charcodes.h"

namespace xlate::testing {

inline std::vector<unsigned char> table_of(std::initializer_list<zt::Code> words) {
  std::vector<unsigned char> bytes;
  for (const zt::Code word : words) {
    bytes.push_back(zt::high_byte(word));
    bytes.push_back(zt::low_byte(word));
  }
  return bytes;
}

// Three records, the second with five BIG5 codes, then the end marker.
inline std::vector<unsigned char> example_table() {
  return table_of({0xFFFF, 0xD2BB, 0xA440,                                  //
                   0xFFFF, 0xD6D0, 0xA4A4, 0xA4A5, 0xA4A6, 0xA4A7, 0xA4A8,  //
                   0xFFFF, 0xB0A1, 0xB0DA,                                  //
                   0xFFFF, 0xFFFF});
}

inline std::string bytes_text(const std::vector<unsigned char>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace xlate::testing
