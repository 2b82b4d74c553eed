// A POSIX program's arguments are argv itself.
#include "arguments.h"

namespace zt {

Arguments::Arguments(int argc, char** argv) : values_(argv, argv + argc) {
  values_.push_back(nullptr);
}

}  // namespace zt
