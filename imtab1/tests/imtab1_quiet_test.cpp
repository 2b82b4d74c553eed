// IMTAB1 -q, as a script runs it: the same files as the interactive form,
// nothing on standard output, messages on standard error with the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imtab1_run.h"

namespace {

using namespace imtab1::testing;

// Input is empty by default, unlike run_imtab1, which sends a line end for the opening pause; a
// quiet run that waited for a key would get end of file.
RunResult quiet(const Scratch& s, const std::vector<std::string>& args,
                const std::string& input = "") {
  return zt::testing::run(zt::testing::program("IMTAB1"), args, input, s.dir());
}

TEST(Imtab1Quiet, BuildsWhatTheInteractiveFormBuilds) {
  // The folders differ only in how the table arrives: piped never gets a file T, so its run can
  // succeed only by reading standard input. Each run names its dictionary D.DIC because that name
  // is written into the registry, and the registries are compared byte for byte.
  Scratch menu, script, piped;
  for (const Scratch* s : {&menu, &script}) s->write("T", numbered_table(40) + kTable);
  ASSERT_EQ(run_imtab1(menu, {"T", "D.DIC"}).exit_code, 0);
  const RunResult r = quiet(script, {"-q", "T", "D.DIC"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(script.read("D.DIC"), menu.read("D.DIC"));
  EXPECT_EQ(script.read("_user1.dat"), menu.read("_user1.dat"));
  // The table from standard input.
  const RunResult p = quiet(piped, {"-q", "-", "D.DIC"}, numbered_table(40) + kTable);
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(piped.read("D.DIC"), menu.read("D.DIC"));
  EXPECT_EQ(piped.read("_user1.dat"), menu.read("_user1.dat"));
}

TEST(Imtab1Quiet, ABadRowIsNamedByItsLineAndKeepsTheOldFiles) {
  struct Case {
    std::string table;
    std::string err;
  };
  const Case cases[] = {
      {numbered_table(4) + "toolongindex \xA4\x40\r\n",
       "IMTAB1: T: line 5: Index string too long (>8)!\n"},
      {"a \xA4\x40\n b \xA4\x40\n",
       "IMTAB1: T: line 2: A space found at the beginning of the index string!\n"},
      {"a \xA4\x40\nb \n",
       "IMTAB1: T: line 2: No Chinese character found after the index string!\n"},
      {"", "IMTAB1: T: Invalied data!\n"},
      {numbered_table(16001), "IMTAB1: T: line 16001: Too many lines (>16000)!\n"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, and T is overwritten after fill so that the old dictionary
    // and registry are there to be kept.
    Scratch s;
    fill(s);
    s.write("T", c.table);
    const RunResult r = quiet(s, {"-q", "T", "D"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(s.read("D"), kOldDictionary);
    EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  }
}

TEST(Imtab1Quiet, NamesAndUsage) {
  Scratch s;
  fill(s);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  // The cases run one after another in the same folder, so each must leave it unchanged for the
  // next. Refused names and an unreadable table exit with 1; only the incomplete command line
  // exits with 2.
  const Case cases[] = {
      {{"-q", "missing", "D"}, 1, "IMTAB1: missing: cannot open: No such file or directory\n"},
      {{"-q", "T", "T"}, 1, "IMTAB1: T: The output file is the input file!\n"},
      {{"-q", "T", "_user1.dat"},
       1,
       "IMTAB1: _user1.dat: The output file can not be _USER1.DAT!\n"},
      {{"-q", "T", "my dic"},
       1,
       "IMTAB1: my dic: cannot be named in _user1.dat (a blank or line end in the name)\n"},
      {{"-q", "T", "D\r"},
       1,
       "IMTAB1: D\r: cannot be named in _user1.dat (a blank or line end in the name)\n"},
      {{"-q", "T"}, 2, "IMTAB1: usage: IMTAB1 -q TABLE DICTIONARY (TABLE - is standard input)\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = quiet(s, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  // A refused name must not leave even an empty file behind.
  EXPECT_FALSE(s.exists("my dic"));
  EXPECT_FALSE(s.exists("D\r"));
}

}  // namespace
