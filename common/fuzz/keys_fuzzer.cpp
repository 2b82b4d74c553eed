// Any byte string given to the escape-sequence decoder names Esc (the lone
// ESC) or an extended key, never an ordinary key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int key = zt::decode_escape_sequence({data, size});
  const bool lone_escape = size == 1 && data[0] == zt::kEscape;
  if (lone_escape ? key != zt::kEscape : (key < 1000 || key > 1255)) std::abort();
  return 0;
}
