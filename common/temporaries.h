// The names of the temporaries a replacement is written under beside its
// target: "." + the target's name (cut so the whole stays a valid name) + "."
// + six letters or digits, as mkostemp makes them. The same on every system,
// so that a run killed outright leaves a name that the next run recognises.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zt {

// The longest name of a folder's entry.
inline constexpr std::size_t kNameMax = 255;
// The letters or digits that make a temporary's name unique.
inline constexpr std::size_t kUniqueChars = 6;

// What a temporary of the target name begins with.
std::string temporary_prefix(const std::string& target_name);
// Whether a folder's entry is a temporary of that beginning.
bool is_temporary_of(std::string_view name, const std::string& prefix);

}  // namespace zt
