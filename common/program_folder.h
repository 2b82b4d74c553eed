// Where the running program's own file is, for the data installed beside it.
#pragma once

#include <optional>
#include <string>

namespace zt {

// The folder that holds the running program's file (links resolved); nullopt
// when the system does not say.
std::optional<std::string> program_folder();

}  // namespace zt
