// Where the built and the installed XLATE find GB2BIG.TAB: only a regular file
// (or a link to one) is a table, and an installed tree finds its own table
// wherever it is put.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "g2b_test_tables.h"
#include "testing/run_program.h"

namespace xlate {
namespace {

namespace fs = std::filesystem;
using testing::bytes_text;
using testing::table_of;
using zt::testing::program;
using zt::testing::RunOptions;
using zt::testing::RunResult;
using zt::testing::Scratch;

// GB 0xB0A1 through the shipped table, and through a table of our own that
// maps it elsewhere.
const std::string kGb = "\xB0\xA1";
const std::string kShipped = "\xB0\xDA";
const std::string kOwnTable = bytes_text(table_of({0xFFFF, 0xB0A1, 0xA440, 0xFFFF, 0xFFFF}));
const std::string kOwn = "\xA4\x40";

// Entry 2 on in.txt, in the folder; a program that waits is stopped after a
// few seconds (exit 128 + SIGKILL).
RunResult gb_to_big5(const std::string& xlate, const fs::path& cwd) {
  fs::remove(cwd / "out.txt");
  RunOptions options;
  options.timeout_seconds = 10;
  return zt::testing::run(xlate, {"in.txt", "out.txt"}, "2\n", cwd, options);
}

// A FIFO, a device or a link to one named GB2BIG.TAB in the current folder is
// no table: XLATE neither waits on it nor reads it, and goes on to the next
// place (here the table beside the built program).
TEST(TableSearch, OnlyARegularFileInTheCurrentFolderCounts) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& name);
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }},
      {"a link to a FIFO",
       [](const fs::path& name) {
         ASSERT_EQ(mkfifo((name.string() + ".fifo").c_str(), 0644), 0);
         fs::create_symlink(name.filename().string() + ".fifo", name);
       }},
      {"a link to /dev/zero", [](const fs::path& name) { fs::create_symlink("/dev/zero", name); }},
      {"a link to /dev/null", [](const fs::path& name) { fs::create_symlink("/dev/null", name); }},
      {"a folder", [](const fs::path& name) { fs::create_directory(name); }},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    c.make(scratch.path("GB2BIG.TAB"));
    scratch.write("in.txt", kGb);
    const RunResult r = gb_to_big5(program("XLATE"), scratch.dir());
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(scratch.read("out.txt"), kShipped) << c.what;
  }
}

TEST(TableSearch, ALinkToARegularFileCounts) {
  Scratch scratch;
  scratch.write("mine.tab", kOwnTable);
  fs::create_symlink("mine.tab", scratch.path("GB2BIG.TAB"));
  scratch.write("in.txt", kGb);
  const RunResult r = gb_to_big5(program("XLATE"), scratch.dir());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), kOwn);
}

// `cmake --install --prefix OTHER`: the installed XLATE finds the installed
// table in OTHER/share/ztsuite, relative to itself, though the configured
// data folder is elsewhere. The installed table is replaced by one of our own
// to tell it from any other.
TEST(TableSearch, AnInstalledTreeFindsItsOwnTableUnderAnyPrefix) {
  if (fs::exists(fs::path(ZT_GB2BIG_DIR) / "GB2BIG.TAB"))
    GTEST_SKIP() << "an installed GB2BIG.TAB in " << ZT_GB2BIG_DIR << " would be found first";
  Scratch scratch;
  const fs::path prefix = scratch.path("moved prefix");
  const RunResult installed =
      zt::testing::run(ZT_CMAKE_COMMAND, {"--install", ZT_BUILD_DIR, "--prefix", prefix.string()},
                       "", scratch.dir());
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  const fs::path table = prefix / ZT_DATA_SUBDIR / "GB2BIG.TAB";
  ASSERT_TRUE(fs::is_regular_file(table));
  fs::remove(table);
  std::ofstream(table, std::ios::binary) << kOwnTable;

  fs::create_directory(scratch.path("work"));
  scratch.write("work/in.txt", kGb);
  const RunResult r = gb_to_big5((prefix / ZT_BIN_SUBDIR / "XLATE").string(), scratch.path("work"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("work/out.txt"), kOwn);
}

}  // namespace
}  // namespace xlate
