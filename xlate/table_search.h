// Where XLATE looks for GB2BIG.TAB, in order: the current folder, the suite's
// installed data folder, the folder of the program itself.
#pragma once

#include <string>
#include <vector>

namespace xlate {

inline constexpr const char* kTableName = "GB2BIG.TAB";

std::vector<std::string> gb2big_locations();

}  // namespace xlate
