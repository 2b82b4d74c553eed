// --help and --version of the four built programs: on standard output, exit
// code 0, before any banner, pause, question or file; every other command
// line keeps its meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace zt {
namespace {

using zt::testing::program;
using zt::testing::RunResult;
using zt::testing::Scratch;

struct Program {
  std::string name;     // in build/bin
  std::string version;  // as --version shows it
  std::string manual;   // the manual page the help names
};

const std::vector<Program> kPrograms = {
    {"XLATE", "XLATE 2.0 (ZT utility suite " ZT_SUITE_VERSION ")\n", "XLATE"},
    {"IMTAB1", "IMTAB1 1.2 (ZT utility suite " ZT_SUITE_VERSION ")\n", "IMTAB1"},
    {"IMTAB2", "IMTAB2 1.2 (ZT utility suite " ZT_SUITE_VERSION ")\n", "IMTAB2"},
    {"install", "install 3.X (ZT utility suite " ZT_SUITE_VERSION ")\n", "ztsuite"},
};

// A folder holding what the programs would write over, and an answer for
// every question they could ask: none of it may be touched or read.
struct Folder {
  Folder() {
    for (const char* name : {"_ZTV.INI", "_user1.dat", "_user2.dat"}) scratch.write(name, "old");
  }
  RunResult run(const std::string& name, const std::vector<std::string>& args) const {
    return zt::testing::run(program(name), args, "y\n\n\n0\n", scratch.dir());
  }
  void expect_untouched(const std::string& what) const {
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"_ZTV.INI", "_user1.dat", "_user2.dat"}))
        << what;
    for (const char* name : {"_ZTV.INI", "_user1.dat", "_user2.dat"})
      EXPECT_EQ(scratch.read(name), "old") << what << ": " << name;
  }
  Scratch scratch;
};

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(CommandLine, VersionIsTheNameAndVersionAlone) {
  for (const Program& p : kPrograms) {
    Folder folder;
    const RunResult r = folder.run(p.name, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << p.name;
    EXPECT_EQ(r.out, p.version);
    EXPECT_EQ(r.err, "") << p.name;
    folder.expect_untouched(p.name);
  }
}

TEST(CommandLine, HelpIsTheUsageOnStandardOutput) {
  for (const Program& p : kPrograms) {
    Folder folder;
    const RunResult r = folder.run(p.name, {"--help"});
    EXPECT_EQ(r.exit_code, 0) << p.name;
    EXPECT_TRUE(starts_with(r.out, "Usage: " + p.name)) << r.out;
    EXPECT_NE(r.out.find("\n  --help     show this help and exit\n"
                         "  --version  show the version and exit\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("\nMore in the manual page: man " + p.manual + "\n")) << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Press any key"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n') << p.name;
    EXPECT_EQ(r.err, "") << p.name;
    folder.expect_untouched(p.name);
  }
}

TEST(CommandLine, XlateHelpListsTheMenu) {
  Folder folder;
  const RunResult r = folder.run("XLATE", {"--help"});
  for (const char* entry : {"\n  0  HZ text to GB\n", "\n  1  GB text or ZTX document to HZ",
                            "\n  2  GB text or ZTX document to BIG5", "\n  3  BIG5 text to GB",
                            "\n  4  cut into pieces"})
    EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
}

// Only a lone --help or --version is the option: beside other arguments it
// is a file name as before, and other spellings are no option.
TEST(CommandLine, OtherCommandLinesKeepTheirMeaning) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    std::string end;  // how the output ends
  };
  const std::vector<Case> cases = {
      {"XLATE", {"--help", "x"}, 1, "Input file not found!\n"},
      {"XLATE", {"-h"}, 2, "Example: XLATE lett.old lett.new\n"},
      {"XLATE", {"--version", "a", "b"}, 2, "Example: XLATE lett.old lett.new\n"},
      {"IMTAB1", {"--help", "D"}, 1, "Input file not found!"},
      {"IMTAB1", {"--HELP"}, 2, "Example 3: IMTAB1 mydic.b5 test.dic\n"},
      {"IMTAB2", {"--version", "D"}, 1, "Can not open --version!\n"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const RunResult r = zt::testing::run(program(c.program), c.args, "\n", scratch.dir());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.program << " " << c.args[0] << "\n" << r.out;
    EXPECT_GE(r.out.size(), c.end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.end.size())), c.end)
        << c.program << " " << c.args[0];
  }
}

// The installer ignores arguments other than a lone option: it installs.
TEST(CommandLine, InstallerWithOtherArgumentsStillInstalls) {
  Scratch scratch;
  const RunResult r =
      zt::testing::run(program("install"), {"--help", "now"}, "\n\n", scratch.dir());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(scratch.exists("_ZTV.INI"));
}

}  // namespace
}  // namespace zt
