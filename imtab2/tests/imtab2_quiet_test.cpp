// IMTAB2 -q, as a script runs it: the same files as the interactive form,
// nothing on standard output, messages on standard error with the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imtab2_run.h"

namespace {

using namespace imtab2::testing;

// Hides the kTable of the same bytes in imtab2_run.h: names from the using directive are looked up
// as if global, after this namespace.
const std::string kTable = "ab \xA4\x40\xC9\x40\r\nxyz \xA4\x40 \xC9\x40\r\n";

// Unlike imtab2_run(), leaves standard error unchecked, since here it carries the messages under
// test.
RunResult quiet(const Scratch& s, const std::vector<std::string>& args,
                const std::string& input = "") {
  return zt::testing::run(zt::testing::program("IMTAB2"), args, input, s.dir());
}

TEST(Imtab2Quiet, WritesWhatTheInteractiveFormWrites) {
  // Separate folders let all three runs use the same dictionary name, which is part of the
  // registry line, so the registries can be compared byte for byte.
  Scratch menu, script, piped;
  menu.write("t.b5", kTable);
  script.write("t.b5", kTable);
  ASSERT_EQ(run_imtab2(menu, {"t.b5", "d.dic"}).exit_code, 0);
  RunResult r = quiet(script, {"-q", "t.b5", "d.dic"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(script.read("d.dic"), menu.read("d.dic"));
  EXPECT_EQ(script.read("_user2.dat"), menu.read("_user2.dat"));
  r = quiet(piped, {"-q", "-", "d.dic"}, kTable);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(piped.read("d.dic"), menu.read("d.dic"));
  EXPECT_EQ(piped.read("_user2.dat"), menu.read("_user2.dat"));
}

TEST(Imtab2Quiet, FailuresNameTheFileAndLineAndKeepTheOldFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string table;
    int exit_code;
    std::string err;
  };
  // The 131071 "a" also form a line that is far too long, but the size is checked before the
  // conversion, so the message about size must win. The tab case shows that a blank means more
  // than a space.
  const Case cases[] = {
      {{"-q", "t.b5", "old.dic"},
       "ab\r\n" + std::string(80, 'x') + "\r\nc\r\n",
       1,
       "IMTAB2: t.b5: line 2: Line too long (must be <=80 )!\n"},
      {{"-q", "t.b5", "old.dic"},
       std::string(131071, 'a'),
       1,
       "IMTAB2: t.b5: too long (more than 131070 bytes)\n"},
      {{"-q", "missing", "old.dic"},
       "",
       1,
       "IMTAB2: missing: cannot open: No such file or directory\n"},
      {{"-q", "t.b5", "./t.b5"}, kTable, 1, "IMTAB2: ./t.b5: is the table itself\n"},
      {{"-q", "t.b5", "new\tone.dic"},
       kTable,
       1,
       "IMTAB2: new\tone.dic: cannot be named in _user2.dat (a blank or line end in the name)\n"},
      {{"-q", "t.b5"},
       kTable,
       2,
       "IMTAB2: usage: IMTAB2 -q TABLE DICTIONARY (TABLE - is standard input)\n"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("t.b5", c.table);
    // Written even for the cases that name another dictionary, so each case can check the same
    // three files.
    s.write("old.dic", "OLD");
    s.write("_user2.dat", "OLD.DIC 80 1\r\n");
    const RunResult r = quiet(s, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(s.read("old.dic"), "OLD");
    EXPECT_EQ(s.read("_user2.dat"), "OLD.DIC 80 1\r\n");
    // Shows that no temporary and no "new\tone.dic" was left behind.
    EXPECT_EQ(s.names(), (std::vector<std::string>{"_user2.dat", "old.dic", "t.b5"}));
  }
}

}  // namespace
