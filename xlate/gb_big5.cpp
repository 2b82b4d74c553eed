// Placeholder for the GB2BIG.TAB conversions: the table conversion replaces
// this file. Until then both entries behave as when the table is missing.
#include "gb_big5.h"

#include "console.h"

namespace xlate {

bool run_gb_to_big5(zt::InputFile& /*in*/, zt::OutputFile& /*out*/, bool /*ztx_document*/) {
  zt::say_line("\r\nData file not found!");
  return false;
}

bool run_big5_to_gb(zt::InputFile& /*in*/, zt::OutputFile& /*out*/) {
  zt::say_line("\r\nData file not found!");
  return false;
}

}  // namespace xlate
