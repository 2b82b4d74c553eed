// Running the built IMTAB2 in a scratch folder, for the end-to-end tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testing/run_program.h"

namespace imtab2::testing {

using zt::testing::RunOptions;
using zt::testing::RunResult;
using zt::testing::Scratch;

// What every run prints before it looks at its arguments.
inline const std::string kOpening =
    "******************************************************************\n"
    "*                                                                *\n"
    "* IMTAB2.EXE Version 1.2 -- Copyright (C) Quillon Software       *\n"
    "* Warning: IMTAB2.EXE do not have sorting ability!               *\n"
    "*                                                                *\n"
    "******************************************************************\n"
    "\n"
    "Press any key to continue...\n";

inline RunResult run_imtab2(const Scratch& s, const std::vector<std::string>& args,
                            const RunOptions& options = {}, std::string_view keys = "\n") {
  return zt::testing::run(zt::testing::program("IMTAB2"), args, keys, s.dir(), options);
}

}  // namespace imtab2::testing
