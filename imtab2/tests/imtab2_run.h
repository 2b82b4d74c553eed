// Running the built IMTAB2 in a scratch folder, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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

// Two lines of a regular table and the records they give.
inline const std::string kTable = "ab \xA4\x40\xC9\x40\r\nxyz \xA4\x40 \xC9\x40\r\n";

inline std::string rec(const std::string& content) {
  std::string r = content;
  r.resize(80, '\0');
  return r;
}

inline const std::string kRecords = rec("ab                  \xA3\x17\xB9\xC8") +
                                    rec(std::string("xyz                 \xA3\x17\0 \xB9\xC8", 26));

// A run that writes nothing to standard error, as no run of the usual form does.
inline RunResult imtab2_run(const Scratch& s, const std::vector<std::string>& args,
                            const RunOptions& options = {}, std::string_view keys = "\n") {
  RunResult r = run_imtab2(s, args, options, keys);
  EXPECT_EQ(r.err, "");  // the program writes nothing to standard error
  return r;
}

// What a folder held before a run, to show afterwards that nothing was lost,
// changed or left behind.
inline std::map<std::string, std::optional<std::string>> snapshot(const Scratch& s) {
  std::map<std::string, std::optional<std::string>> files;
  for (const std::string& name : s.names()) {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(s.path(name)))) {
      files[name] = std::nullopt;
      continue;
    }
    std::string bytes = *s.read(name);
    // A large file is held by its size and a hash, so a failure stays readable.
    if (bytes.size() > 1024)
      bytes = std::to_string(bytes.size()) + " bytes, hash " +
              std::to_string(std::hash<std::string>{}(bytes));
    files[name] = bytes;
  }
  return files;
}

// The old dictionary and registry that a failed run must leave alone.
inline void old_files(const Scratch& s) {
  s.write("t.b5", kTable);
  s.write("old.dic", "OLD DICTIONARY");
  s.write("_user2.dat", "old.dic 80 12345\r\n");
}

}  // namespace imtab2::testing
