/*
 * Frames text rows in stars as one string, which the opening prints before it waits for a key.
 */
#include "banner.h"

#include "console.h"
#include "keys.h"

namespace zt {

std::string builder_banner(std::initializer_list<std::string_view> rows) {
  constexpr std::size_t kWidth = 66;
  constexpr std::size_t kText = kWidth - 4;
  const std::string stars(kWidth, '*');
  const std::string blank = "*" + std::string(kWidth - 2, ' ') + "*";
  std::string out = stars + "\n" + blank + "\n";
  for (std::string_view row : rows) {
    // Rows are fitted to 62 bytes: a 70-byte row loses its last 8, a shorter one is padded,
    // keeping the right border aligned.
    std::string text(row.substr(0, kText));
    text.resize(kText, ' ');
    out += "* " + text + " *\n";
  }
  out += blank + "\n" + stars + "\n";
  return out;
}

void opening_sequence(std::initializer_list<std::string_view> rows) {
  say(builder_banner(rows));
  say("\n");
  say("Press any key to continue...");
  getcode();
  say("\n");
}

}  // namespace zt
