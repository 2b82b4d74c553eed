// Any value of ZTV_VIDEO is either a failed detection or an adapter of the
// table (1 to 10) with a one-digit mode, written exactly as digits, one comma
// and digits; the same numbers written plainly read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "video_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const auto adapter = install::parse_video_setting(value);
  if (!adapter) return 0;
  if (adapter->driver < 1 || adapter->driver > 10 || adapter->mode < 0 || adapter->mode > 9)
    std::abort();
  std::size_t commas = 0;
  for (const char c : value) {
    if (c == ',') {
      ++commas;
    } else if (c < '0' || c > '9') {
      std::abort();
    }
  }
  if (commas != 1) std::abort();
  const std::string plain = std::to_string(adapter->driver) + "," + std::to_string(adapter->mode);
  if (install::parse_video_setting(plain) != adapter) std::abort();
  return 0;
}
