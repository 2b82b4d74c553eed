// IMTAB1: builds a type I input dictionary from a character-type table and
// names it in the registry _user1.dat. Usage: IMTAB1 infile outfile.
#include <string_view>

#include "arguments.h"
#include "build_flow.h"
#include "console.h"
#include "exchange_sort.h"
#include "exit_codes.h"
#include "imtab1_help.h"
#include "quiet_form.h"

int main(int argc, char** argv) {
  if (!zt::keep_standard_descriptors()) return zt::kExitFailed;
  zt::Arguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  if (const auto code = zt::answer_help_or_version(argc, argv, imtab1::kProgramInfo)) return *code;
  if (argc > 1 && std::string_view(argv[1]) == "-q")
    return imtab1::run_quiet(argc, argv, imtab1::exchange_sort);
  return imtab1::run(argc, argv, imtab1::exchange_sort);
}
