// Running the built IMTAB1 in a scratch folder, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_program.h"

namespace imtab1::testing {

using zt::testing::RunOptions;
using zt::testing::RunResult;
using zt::testing::Scratch;

inline std::string banner() {
  const std::string stars(66, '*');
  const std::string blank = "*" + std::string(64, ' ') + "*";
  std::string title = "IMTAB1.EXE Version 1.2 -- Copyright (C) Quillon Software";
  title.resize(62, ' ');
  return stars + "\n" + blank + "\n* " + title + " *\n" + blank + "\n" + stars + "\n";
}

// What every run prints before it looks at its arguments.
inline std::string opening() {
  return banner() + "\nPress any key to continue...\n";
}

inline RunResult run_imtab1(const Scratch& s, const std::vector<std::string>& args,
                            const RunOptions& options = {}) {
  return zt::testing::run(zt::testing::program("IMTAB1"), args, "\n", s.dir(), options);
}

// The console text after the opening, or a marker when the opening is wrong.
inline std::string after_opening(const RunResult& r) {
  const std::string open = opening();
  if (r.out.compare(0, open.size(), open) != 0) return "<no opening>" + r.out;
  return r.out.substr(open.size());
}

// A table of n rows with distinct index strings in the given order.
inline std::string numbered_table(int n, int first = 0) {
  std::string table;
  for (int i = first; i < first + n; ++i)
    table += "k" + std::to_string(100000 + i) + " \xA4\x40\r\n";
  return table;
}

// The usual folder: a table T, an old dictionary D and an old registry.
inline const std::string kTable = "b \xA7\x41\r\na \xA6\x6E\r\n";
inline const std::string kDictionary =  // what T gives
    "a       \xA4\x7F"
    "b       \xA4\xEF";
inline const std::string kOldDictionary = "OLD DICTIONARY";
inline const std::string kOldRegistry = "OLD.DIC 10 1\r\r\n";

inline void fill(const Scratch& s) {
  s.write("T", kTable);
  s.write("D", kOldDictionary);
  s.write("_user1.dat", kOldRegistry);
}

// The usual folder as it was (D may be gone), with no temporary file left.
inline void expect_old_files(const Scratch& s,
                             const std::vector<std::string>& names = {"D", "T", "_user1.dat"}) {
  EXPECT_EQ(s.read("T"), kTable);
  if (s.exists("D")) {
    EXPECT_EQ(s.read("D"), kOldDictionary);
  }
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  EXPECT_EQ(s.names(), names);  // no temporary file left behind
}

}  // namespace imtab1::testing
