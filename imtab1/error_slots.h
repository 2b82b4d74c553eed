// IMTAB1's messages about the table, each in its slot of the message table:
// the slot names and the messages stand side by side, in slot order, and a
// slot without its message does not compile.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "err_table.h"
#include "table_reader.h"

namespace imtab1 {

enum class ErrorSlot {
  BadIndexByte,
  NoRows,
  TooManyRows,
  LeadingSpace,
  NoCharacter,
  IndexTooLong,
  Count,  // not a slot: the number of slots
};

inline constexpr std::array<std::pair<ErrorSlot, std::string_view>,
                            static_cast<std::size_t>(ErrorSlot::Count)>
    kErrorMessages = {{
        {ErrorSlot::BadIndexByte, "Invalied character found in the index string!"},
        {ErrorSlot::NoRows, "Invalied data!"},
        {ErrorSlot::TooManyRows, "Too many lines (>16000)!"},
        {ErrorSlot::LeadingSpace, "A space found at the beginning of the index string!"},
        {ErrorSlot::NoCharacter, "No Chinese character found after the index string!"},
        {ErrorSlot::IndexTooLong, "Index string too long (>8)!"},
    }};

// Shows the slot's message on a line of its own; the flow then ends the run.
void show_error(ErrorSlot slot);

// The slot of a failed read (Row and End are no errors).
ErrorSlot error_slot(LineResult result);

}  // namespace imtab1
