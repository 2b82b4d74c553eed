// The program's arguments, each in UTF-8, as every main takes them: argv as
// given on POSIX systems, whose names are bytes; on Windows the command line
// as the system keeps it, in UTF-16, so that a name typed in any code page
// arrives whole.
#pragma once

#include <string>
#include <vector>

namespace zt {

class Arguments {
 public:
  Arguments(int argc, char** argv);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  int count() const { return static_cast<int>(values_.size()) - 1; }
  // As argv: count() arguments, then a null pointer; valid while this lives.
  char** values() { return values_.data(); }

 private:
  std::vector<std::string> strings_;  // where the system gave other text than argv's
  std::vector<char*> values_;
};

}  // namespace zt
