// One standard input shared by a program's answers and what reads it next: a
// table given as /dev/stdin, or the next command of a script. Each answer takes
// its own line and not one byte more, from a pipe and from a file alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_program.h"

namespace {

using zt::testing::RunResult;
using zt::testing::Scratch;

// A character table of many rows, far more than one read of a pipe gives.
std::string big_table() {
  std::string table;
  for (int i = 0; i < 3000; ++i) table += "k" + std::to_string(100000 + i) + " \xA4\x40\r\n";
  return table;
}

// Runs a shell script with the suite's programs named $1 (IMTAB1) and $2
// (XLATE), its standard input the given bytes: through a pipe, or from the
// file "stdin" of the folder when from_file.
RunResult script(const Scratch& dir, const std::string& body, const std::string& input,
                 bool from_file) {
  std::string text = body;
  if (from_file) {
    dir.write("stdin", input);
    text = "{ " + body + "; } < stdin";
  }
  return zt::testing::run(
      "/bin/sh", {"-c", text, "sh", zt::testing::program("IMTAB1"), zt::testing::program("XLATE")},
      from_file ? "" : input, dir.dir());
}

TEST(StdinSharing, ATableAfterTheKeyLineIsReadWhole) {
  const std::string table = big_table();
  Scratch reference;
  reference.write("T", table);
  const RunResult built =
      zt::testing::run(zt::testing::program("IMTAB1"), {"T", "D.DIC"}, "\n", reference.dir());
  ASSERT_EQ(built.exit_code, 0) << built.out;
  const auto dictionary = reference.read("D.DIC");
  ASSERT_TRUE(dictionary);
  std::string transcript = built.out;
  const std::string named = "\nT has been successfully converted";
  const auto at = transcript.find(named);
  ASSERT_NE(at, std::string::npos);
  transcript.replace(at, named.size(), "\n/dev/stdin has been successfully converted");
  for (const std::string key_line : {"\n", "\r\n", "yes please\n"}) {
    Scratch dir;
    const RunResult r = script(dir, "\"$1\" /dev/stdin D.DIC", key_line + table, false);
    EXPECT_EQ(r.exit_code, 0) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(r.out, transcript) << key_line;
    EXPECT_EQ(dir.read("D.DIC"), dictionary) << key_line;
    EXPECT_EQ(dir.read("_user1.dat"), reference.read("_user1.dat")) << key_line;
  }
}

// What follows a program's answers is left for the script's next command.
TEST(StdinSharing, TheNextCommandGetsWhatFollowsTheAnswers) {
  const std::string data = std::string(20000, 'd') + "\nlast line without end";
  struct Case {
    const char* what;
    std::string command;
    std::string answers;
  };
  const Case cases[] = {
      {"IMTAB1's key", "\"$1\" T D.DIC", "yes\n"},
      {"XLATE's names and menu", "\"$2\"", "g.txt\nh.txt\n1\n"},
      {"XLATE's names, overwrite key and menu, CR LF", "\"$2\"", "g.txt\r\nold.txt\r\ny\r\n1\r\n"},
      {"XLATE's names refused, then asked again", "\"$2\" g.txt ./g.txt",
       "g.txt\n" + std::string(70000, 'x') + "\n"},
  };
  for (const bool from_file : {false, true}) {
    for (const Case& c : cases) {
      Scratch dir;
      dir.write("T", "a \xA4\x40\r\n");
      dir.write("g.txt", "A\xB0\xA1");
      dir.write("old.txt", "old");
      const RunResult r =
          script(dir, c.command + " >/dev/null; cat > rest", c.answers + data, from_file);
      EXPECT_EQ(r.exit_code, 0) << c.what;
      EXPECT_EQ(dir.read("rest"), data) << c.what << (from_file ? " from a file" : " from a pipe");
    }
  }
}

}  // namespace
