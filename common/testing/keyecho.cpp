// Prints "key N" for each key press until the key q; an aid for the key
// reader's terminal tests.
#include <string>

#include "console.h"
#include "keys.h"

int main() {
  zt::say_line("ready");
  for (;;) {
    const int key = zt::getcode();
    zt::say_line("key " + std::to_string(key));
    if (key == 'q' || key == zt::kNoKey) return 0;
  }
}
