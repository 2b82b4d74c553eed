// Where XLATE looks for GB2BIG.TAB, in order: the current folder, the suite's
// installed data folder as configured, the same folder found relative to the
// program (an installed tree that was moved, or installed under another
// prefix), and the folder of the program itself (the build).
#pragma once

#include <string>
#include <vector>

namespace xlate {

inline constexpr const char* kTableName = "GB2BIG.TAB";

// The places that hold a table now, in search order. Only a regular file (or
// a link to one) counts: a FIFO or a device of that name would be waited on
// or read without end, so it is passed over like a missing file.
std::vector<std::string> gb2big_locations();

}  // namespace xlate
