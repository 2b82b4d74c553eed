// The opening of the dictionary builders: a framed banner, an empty line and
// a pause for one key, before the command line is looked at.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zt {

inline constexpr std::string_view kMakerNotice = "Copyright (C) Quillon Software";

// The framed banner, 66 columns wide, each line ended by '\n'.
std::string builder_banner(std::initializer_list<std::string_view> rows);

// Prints the banner, an empty line and "Press any key to continue...", waits
// for one key (end of input counts as one) and ends the line.
void opening_sequence(std::initializer_list<std::string_view> rows);

}  // namespace zt
