/*
 * Turns a GetLine error into its message slot; Row and End, which are not errors, give -1.
 */
#include "table_reader.h"

namespace imtab1 {

int error_slot(LineResult result) {
  switch (result) {
    case LineResult::BadIndexByte:
      return 0;
    case LineResult::LeadingSpace:
      return 3;
    case LineResult::NoCharacter:
      return 4;
    case LineResult::IndexTooLong:
      return 5;
    case LineResult::Row:
    case LineResult::End:
      break;
  }
  return -1;
}

}  // namespace imtab1
