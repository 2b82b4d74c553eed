// IMTAB2 run as a user runs it: in a scratch folder, with a key on standard
// input, comparing the whole console text, the dictionary and the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "imtab2_run.h"

namespace {

using namespace imtab2::testing;
namespace fs = std::filesystem;

const std::string kUsage =
    "USAGE: IMTAB2 infile outfile\n"
    "This program converts input tables of phrase type\n"
    "to dictionary file to be used in ZTX's or ZTV's USER-DEFINED INPUT 2.\n"
    "\n"
    "EXAMPLE: IMTAB2 JPINYIN.B5 ZTXJP.DIC\n";

TEST(Imtab2, UsageTextAfterBannerAndKey) {
  // No argument, one and three: each count other than two must give the usage text, even where the
  // table named exists.
  const std::vector<std::vector<std::string>> arg_lists = {{}, {"t.b5"}, {"t.b5", "d.dic", "x"}};
  for (const auto& args : arg_lists) {
    for (std::string_view keys : {"\n", "q\n", ""}) {  // "" is end of input: the pause goes on
      SCOPED_TRACE(args.size());
      SCOPED_TRACE(keys);
      Scratch s;
      s.write("t.b5", kTable);
      const RunResult r = imtab2_run(s, args, {}, keys);
      EXPECT_EQ(r.out, kOpening + kUsage);
      EXPECT_EQ(r.exit_code, 2);
      // The table is still the only file, so a wrong command line creates neither a dictionary nor
      // a registry.
      EXPECT_EQ(s.names(), std::vector<std::string>{"t.b5"});
    }
  }
}

TEST(Imtab2, WritesRecordsAndRegistry) {
  struct Run {
    const char* name;
    std::string table;
    std::string dictionary_name;
    std::string records;
    std::string registry;
    std::string dots;
  };
  // The dots follow from token positions. In kTable the first line takes bytes 0 to 8, so "a" at 0
  // and "y" at 10 give two dots; 25 single bytes give three, at 0, 10 and 20. The three spellings
  // of the same two lines must give the same records.
  const Run runs[] = {
      {"regular CR LF table", kTable, "d.dic", kRecords, "d.dic 80 2\r\n", ".."},
      {"lines ended by LF alone", "ab \xA4\x40\xC9\x40\nxyz \xA4\x40 \xC9\x40\n", "D.DIC", kRecords,
       "D.DIC 80 2\r\n", ".."},
      {"last line without line end", "ab \xA4\x40\xC9\x40\r\nxyz \xA4\x40 \xC9\x40", "d.dic",
       kRecords, "d.dic 80 2\r\n", ".."},
      {"name as typed, with its folder", kTable, "./sub/../sub/P.DIC", kRecords,
       "./sub/../sub/P.DIC 80 2\r\n", ".."},
      {"empty table", "", "d.dic", "", "d.dic 80 0\r\n", ""},
      {"25 bytes without line end", std::string(25, 'a'), "d.dic", rec(std::string(25, 'a')),
       "d.dic 80 1\r\n", "..."},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    Scratch s;
    fs::create_directory(s.path("sub"));
    s.write("t.b5", run.table);
    // Longer than each new registry line expected here, so old bytes left behind by an overwrite
    // without truncation would show.
    s.write("_user2.dat", "some.older.dictionary.name 80 99999\r\n");
    const RunResult r = imtab2_run(s, {"t.b5", run.dictionary_name});
    EXPECT_EQ(r.out, kOpening + "Writing data" + run.dots);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.read(run.dictionary_name), run.records);
    EXPECT_EQ(s.read("_user2.dat"), run.registry);
  }
}

TEST(Imtab2, SizeLimitAndLineCountBeyond16Bits) {
  Scratch s;
  old_files(s);
  // 131070 empty lines: the largest table, and more lines than 65535.
  s.write("max.b5", std::string(131070, '\n'));
  // Each LF is a token of its own, so the dots fall on 0, 10, up to 131060, which makes 13107. An
  // empty line still gets a full record, of 80 NUL bytes.
  RunResult r = imtab2_run(s, {"max.b5", "max.dic"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kOpening + "Writing data" + std::string(13107, '.'));
  EXPECT_EQ(s.read("max.dic"), std::string(std::size_t{131070} * 80, '\0'));
  EXPECT_EQ(s.read("_user2.dat"), "max.dic 80 131070\r\n");

  // Puts back the old registry, which the first run replaced; max.b5 and max.dic stay and become
  // part of the snapshot.
  old_files(s);
  s.write("big.b5", std::string(131071, '\n'));
  const auto before = snapshot(s);
  r = imtab2_run(s, {"big.b5", "old.dic"});
  EXPECT_EQ(r.exit_code, 1);
  // One byte over the limit is refused before "Writing data" appears, so no dots are expected.
  EXPECT_EQ(r.out, kOpening + "Error: big.b5 too long!\n");
  EXPECT_EQ(snapshot(s), before);
}

TEST(Imtab2, NamesAreTakenWhole) {
  // The parts add up to 100 + 1 + 100 + 1 + 98 = 300 characters, while each single part stays
  // below 255, the usual limit for one name on Linux. The path is thus long but valid, and the run
  // must succeed.
  const std::string long_dirs = std::string(100, 'D') + "/" + std::string(100, 'E');
  const std::string path300 = long_dirs + "/" + std::string(94, 'f') + ".dic";
  ASSERT_EQ(path300.size(), 300u);
  const std::string name250 = std::string(246, 'n') + ".dic";
  struct Named {
    const char* name;
    std::string table;
    std::string dictionary;
    bool posix_bytes = false;  // a name no UTF-16 name of Windows gives
  };
  // A percent sign would act as a conversion if a name were ever used as a printf format. The
  // names must come out unchanged both as file names and in the registry line.
  const Named cases[] = {
      {"percent signs", "100%s%n.b5", "%d%s%n%x.dic"},
      {"spaces in the table's name", "my table.b5", "my-dict.dic"},
      {"BIG5 bytes", "\xA4\xA4\xA4\xE5.b5", "\xB5\xFC\xA8\xE5.dic", true},
      {"UTF-8", "詞表.b5", "詞典.dic"},
      {"a 300-character path", "t.b5", path300},
      {"a 250-character name", "t.b5", name250},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix_bytes && zt::testing::on_windows()) {
      std::cout << "skipped on Windows, whose names are UTF-16: " << c.name << "\n";
      continue;
    }
    Scratch s;
    fs::create_directories(s.path(long_dirs));
    s.write(c.table, kTable);
    const RunResult r = imtab2_run(s, {c.table, c.dictionary});
    EXPECT_EQ(r.out, kOpening + "Writing data..");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.read(c.dictionary), kRecords);
    EXPECT_EQ(s.read("_user2.dat"), c.dictionary + " 80 2\r\n");
  }
}

TEST(Imtab2, NamesInMessagesAreTakenWhole) {
  // Here the 300 characters are one single name, over the usual limit of 255, so opening it fails;
  // in NamesAreTakenWhole the same length is spread over folders and works.
  const std::string name300 = std::string(296, 'x') + ".dic";
  struct Named {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    bool posix_bytes = false;  // a name no UTF-16 name of Windows gives
  };
  const Named cases[] = {
      {"percent signs in a missing table", {"%s%n%d.b5", "d.dic"}, "Can not open %s%n%d.b5!\n"},
      {"a 300-character table name", {name300, "d.dic"}, "Can not open " + name300 + "!\n"},
      {"a 300-character dictionary name", {"t.b5", name300}, "Can not write " + name300 + "!\n"},
      {"non-ASCII folder missing",
       {"t.b5", "\xA4\xA4/d %s.dic"},
       "Can not write \xA4\xA4/d %s.dic!\n",
       true},
      {"UTF-8 folder missing", {"t.b5", "詞/d %s.dic"}, "Can not write 詞/d %s.dic!\n"},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix_bytes && zt::testing::on_windows()) {
      std::cout << "skipped on Windows, whose names are UTF-16: " << c.name << "\n";
      continue;
    }
    Scratch s;
    old_files(s);
    // Taken after old_files(), so the comparison covers the table, the old dictionary and the old
    // registry.
    const auto before = snapshot(s);
    const RunResult r = imtab2_run(s, c.args);
    EXPECT_EQ(r.out, kOpening + c.out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(snapshot(s), before);
  }
}

}  // namespace
