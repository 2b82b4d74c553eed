/*
 * Ties the outcome of a failed read to its message and shows it. Messages are found by number, so
 * a compile-time check keeps the array in the enum's order.
 */
#include "error_slots.h"

#include <tuple>

namespace imtab1 {
namespace {

constexpr bool in_slot_order() {
  for (std::size_t i = 0; i < kErrorMessages.size(); ++i) {
    if (static_cast<std::size_t>(kErrorMessages[i].first) != i) return false;
  }
  return true;
}
static_assert(in_slot_order(), "each message stands at its slot");

// Built on the first call and then reused; apply passes on the texts alone, without their slot
// names.
const zt::ERR& error_table() {
  static const zt::ERR table =
      std::apply([](const auto&... slot) { return zt::ERR{slot.second...}; }, kErrorMessages);
  return table;
}

}  // namespace

void show_error(ErrorSlot slot) {
  error_table().Show(static_cast<int>(slot));
}

ErrorSlot error_slot(LineResult result) {
  switch (result) {
    case LineResult::BadIndexByte:
      return ErrorSlot::BadIndexByte;
    case LineResult::LeadingSpace:
      return ErrorSlot::LeadingSpace;
    case LineResult::NoCharacter:
      return ErrorSlot::NoCharacter;
    case LineResult::IndexTooLong:
      return ErrorSlot::IndexTooLong;
    case LineResult::Row:
    case LineResult::End:
      break;
  }
  // Row and End land here; Count has no message, so callers must rule them out first.
  return ErrorSlot::Count;
}

}  // namespace imtab1
