// The bytes of one block, for every implementation.
#pragma once

#include <cstddef>

namespace xlate::simd {

inline constexpr std::size_t kWidth = 16;

}  // namespace xlate::simd
