/*
 * Sorts an input by its first four bytes, compared exactly, case included.
 */
#include "ztx_document.h"

#include <cstring>

namespace xlate {

InputKind input_kind(std::span<const unsigned char> first_bytes) {
  // The memcmp below reads four bytes, so shorter input must leave here.
  if (first_bytes.size() < 4) return InputKind::Text;
  const auto is = [&](const char* tag) { return std::memcmp(first_bytes.data(), tag, 4) == 0; };
  if (is("YZTX")) return InputKind::ZtxBinary;
  if (is("AZTX")) return InputKind::ZtxAscii;
  return InputKind::Text;
}

}  // namespace xlate
