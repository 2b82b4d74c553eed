// IMTAB1 run as a user runs it: real files in a scratch folder, a key on
// standard input, the console text and the files compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imtab1_run.h"

namespace {

using namespace imtab1::testing;

// BIG5 characters and their ZTV internal codes.
const std::string kNi = "\xA7\x41", kNiZtv = "\xA4\xEF";        // you
const std::string kHao = "\xA6\x6E", kHaoZtv = "\xA4\x7F";      // good
const std::string kZhong = "\xA4\xA4", kZhongZtv = "\xA3\x59";  // middle

TEST(Imtab1, SuccessfulRunTranscriptAndFiles) {
  Scratch s;
  // Two rows share the index ni, so that group sets the record length; a stands last so that the
  // sort has to move it.
  s.write("WUBI.B5", "ni " + kNi + "\r\nni " + kHao + "\r\na " + kZhong + "\r\n");
  const RunResult r = run_imtab1(s, {"WUBI.B5", "WUBI.DIC"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, opening() +
                       "Reading data...Reading Line: 0\n"
                       "Reading Line: 1\n"
                       "Reading Line: 2\n"
                       "\n"
                       "Total line= 3\n"
                       "Sorting data.\n"
                       "Checking data\n"
                       ".\n"
                       "Writing data to WUBI.DIC\n"
                       "\n"
                       "WUBI.B5 has been successfully converted to WUBI.DIC\n"
                       "_USER1.DAT has been updated!\n");
  // The single row of a is padded with two spaces to the length of the ni group. kHao comes before
  // kNi, unlike in the table: the exchange sort swaps the first row, ni kNi, with the third, a
  // kZhong, which puts it behind ni kHao, and equal strings are not swapped back.
  EXPECT_EQ(s.read("WUBI.DIC"), "a       " + kZhongZtv + "  ni      " + kHaoZtv + kNiZtv);
  // 12 is 8 index bytes plus two codes of 2 bytes; 2 is the number of groups.
  EXPECT_EQ(s.read("_user1.dat"), "WUBI.DIC 12 2\r\r\n");
  // The exact list also shows that no temporary file stays behind.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"WUBI.B5", "WUBI.DIC", "_user1.dat"}));
}

// Started with standard input and output closed: the pause meets end of
// input and goes on, and the console text goes nowhere, never into the
// dictionary or the registry.
TEST(Imtab1, ClosedStandardDescriptorsAreNeverFiles) {
  // With descriptors closed, the next files opened would get the numbers 0, 1 and 2 and could
  // receive console text, so standard error is tried both open and closed.
  for (const bool close_stderr : {false, true}) {
    SCOPED_TRACE(close_stderr);
    Scratch s;
    fill(s);
    RunOptions closed;
    closed.close_stdin = true;
    closed.close_stdout = true;
    closed.close_stderr = close_stderr;
    const RunResult r = run_imtab1(s, {"T", "D.DIC"}, closed);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(s.read("D.DIC"), kDictionary);
    EXPECT_EQ(s.read("_user1.dat"), "D.DIC 10 2\r\r\n");
  }
}

TEST(Imtab1, TablesBuildTheirDictionaries) {
  struct Case {
    const char* name;
    std::string table;
    std::string dictionary;
    std::string registry;
  };
  // The order inside a group is that of the exchange sort, not of the table. In "b a b a" the
  // first swap gives a kHao, b kNi, b kZhong, a kNi; the second exchanges the rows b kNi and a
  // kNi, so b ends with kZhong before kNi. In "eight characters" the bytes below the lead byte
  // range are skipped and only the first character counts. "Largest group last" shows that the
  // record length is known before the first record is written.
  const Case cases[] = {
      {"lf line ends", "ni " + kNi + "\nni " + kHao + "\na " + kZhong + "\n",
       "a       " + kZhongZtv + "  ni      " + kHaoZtv + kNiZtv, "D 12 2\r\r\n"},
      {"cr cr lf line ends", "ni " + kNi + "\r\r\nni " + kHao + "\r\r\na " + kZhong + "\r\r\n",
       "a       " + kZhongZtv + "  ni      " + kHaoZtv + kNiZtv, "D 12 2\r\r\n"},
      {"last row without line end", "b " + kNi + "\r\na " + kHao,
       "a       " + kHaoZtv + "b       " + kNiZtv, "D 10 2\r\r\n"},
      {"b a b a", "b " + kNi + "\r\na " + kHao + "\r\nb " + kZhong + "\r\na " + kNi + "\r\n",
       "a       " + kHaoZtv + kNiZtv + "b       " + kZhongZtv + kNiZtv, "D 12 2\r\r\n"},
      {"sorted table keeps its order", "a " + kNi + "\r\na " + kHao + "\r\nb " + kZhong + "\r\n",
       "a       " + kNiZtv + kHaoZtv + "b       " + kZhongZtv + "  ", "D 12 2\r\r\n"},
      {"letter case folded", "ABC " + kNi + "\r\nabc " + kHao + "\r\n",
       "abc     " + kNiZtv + kHaoZtv, "D 12 1\r\r\n"},
      {"eight characters, text before the character", "abcdefgh x y " + kNi + kHao + " more\r\n",
       "abcdefgh" + kNiZtv, "D 10 1\r\r\n"},
      {"repeated row dropped", "a " + kNi + "\r\na " + kNi + "\r\na " + kHao + "\r\n",
       "a       " + kNiZtv + kHaoZtv, "D 12 1\r\r\n"},
      {"gb table", "ni \xC4\xE3\r\nhao \xBA\xC3\r\n", "hao     \xB0\xF6ni      \xB7\x38",
       "D 10 2\r\r\n"},
      {"code outside big5", "x \x81\x40\r\n", "x       \xFF\xFF", "D 10 1\r\r\n"},
      {"largest group last", "a " + kNi + "\r\nb " + kNi + "\r\nb " + kHao + "\r\n",
       "a       " + kNiZtv + "  b       " + kNiZtv + kHaoZtv, "D 12 2\r\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.write("T", c.table);
    const RunResult r = run_imtab1(s, {"T", "D"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(s.read("D"), c.dictionary);
    EXPECT_EQ(s.read("_user1.dat"), c.registry);
  }
}

TEST(Imtab1, MalformedTablesStopAndKeepTheOldFiles) {
  struct Case {
    const char* name;
    std::string table;
    std::string console;  // after the opening
  };
  // "Reading Line: 0" appears only where a good row comes before the bad one. An empty line fails
  // as a bad index byte because its CR is below 0x21, and so does the 0x1A after the last row. In
  // "lead byte before the line end" the CR after 0xA7 is followed by LF, so it belongs to the line
  // end and the character is incomplete. The ninth letter of abcdefghi is one too many, while a
  // space in that place would have closed the index.
  const Case cases[] = {
      {"bad index byte", "ab " + kNi + "\r\n\x1a",
       "Reading data...Reading Line: 0\n\nInvalied character found in the index string!\n"},
      {"empty line", "ab " + kNi + "\r\n\r\nb " + kNi + "\r\n",
       "Reading data...Reading Line: 0\n\nInvalied character found in the index string!\n"},
      {"leading space", " ab " + kNi + "\r\n",
       "Reading data...\nA space found at the beginning of the index string!\n"},
      {"index and space, no character", "ab \r\ncd " + kNi + "\r\n",
       "Reading data...\nNo Chinese character found after the index string!\n"},
      {"lead byte before the line end", "ab \xA7\r\ncd " + kNi + "\r\n",
       "Reading data...\nNo Chinese character found after the index string!\n"},
      {"index string too long", "ab " + kNi + "\r\nabcdefghi " + kNi + "\r\ncd " + kNi + "\r\n",
       "Reading data...Reading Line: 0\n\nIndex string too long (>8)!\n"},
      {"no row at all", "", "Reading data...\n\nInvalied data!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.write("T", c.table);
    // Earlier outputs are put there first, so that the checks below can tell a file left alone
    // from one emptied or removed.
    s.write("D", kOldDictionary);
    s.write("_user1.dat", kOldRegistry);
    const RunResult r = run_imtab1(s, {"T", "D"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), c.console);
    EXPECT_EQ(s.read("D"), kOldDictionary);
    EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
  }
}

TEST(Imtab1, UsageAfterTheOpening) {
  const std::string usage =
      "USAGE: IMTAB1 infile outfile\n"
      "\n"
      "This program convert dictionary table of character type\n"
      "in GB or BIG5 text file to a dictionary file to be\n"
      "used in user-defined input type I in ZTX or ZTV.\n"
      "\n"
      "Example 1: IMTAB1 WUBI.GB WUBI.DIC\n"
      "\n"
      "Example 2: IMTAB1 XINGPIN.GB XINGPIN.DIC\n"
      "\n"
      "Example 3: IMTAB1 mydic.b5 test.dic\n";
  // No argument, one too few and one too many: only exactly two are accepted.
  const std::vector<std::vector<std::string>> arg_lists = {{}, {"T"}, {"T", "D", "X"}};
  for (const auto& args : arg_lists) {
    Scratch s;
    s.write("T", "a " + kNi + "\r\n");
    // No key at all: the pause goes on at the end of input.
    const RunResult r = zt::testing::run(zt::testing::program("IMTAB1"), args, "", s.dir());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, opening() + usage);
    EXPECT_EQ(s.names(), std::vector<std::string>{"T"});
  }
}

TEST(Imtab1, MissingTable) {
  Scratch s;
  s.write("_user1.dat", kOldRegistry);
  const RunResult r = run_imtab1(s, {"NOSUCH", "D"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_opening(r), "Input file not found!");
  // A failed open of the table must not leave a dictionary behind, not even an empty one.
  EXPECT_EQ(s.names(), std::vector<std::string>{"_user1.dat"});
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
}

TEST(Imtab1, SixteenThousandRowsAndNoMore) {
  Scratch s;
  s.write("T16000", numbered_table(16000));
  s.write("T16001", numbered_table(16001));
  RunResult r = run_imtab1(s, {"T16000", "D"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(
      r.out.find("Reading Line: 15999\n\nTotal line= 16000\nSorting data" + std::string(1600, '.') +
                 "\nChecking data\n" + std::string(1600, '.') + "\n"),
      std::string::npos);
  // The registry line below counts 16000 groups, so every row has its own index and fills a record
  // of 8 + 2 = 10 bytes.
  EXPECT_EQ(s.read("D").value_or("").size(), 16000u * 10u);
  EXPECT_EQ(s.read("_user1.dat"), "D 10 16000\r\r\n");

  r = run_imtab1(s, {"T16001", "D"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string tail = "Reading Line: 15999\nReading Line: 16000\n\nToo many lines (>16000)!\n";
  // Sizes are unsigned: with a shorter output the subtraction below would wrap round and substr
  // would throw.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(s.read("D").value_or("").size(), 16000u * 10u);  // the first run's dictionary stays
  EXPECT_EQ(s.read("_user1.dat"), "D 10 16000\r\r\n");
}

TEST(Imtab1, TwentyFiveRowsPrintThreeDotsEach) {
  Scratch s;
  s.write("T", numbered_table(25));
  const RunResult r = run_imtab1(s, {"T", "D"});
  EXPECT_EQ(r.exit_code, 0);
  // The dots fit one for each tenth pass, counted from 0, of a sort that makes one pass fewer than
  // there are rows: of passes 0 to 23, numbers 0, 10 and 20 print one.
  EXPECT_NE(r.out.find("\nSorting data...\nChecking data\n...\nWriting data to D\n"),
            std::string::npos);
}

TEST(Imtab1, OneRowPrintsNoDots) {
  Scratch s;
  s.write("T", "one " + kNi + "\r\n");
  const RunResult r = run_imtab1(s, {"T", "D"});
  EXPECT_EQ(r.exit_code, 0);
  // A single row needs no pass at all, so both dot lines stay empty.
  EXPECT_NE(r.out.find("\nTotal line= 1\nSorting data\nChecking data\n\nWriting data to D\n"),
            std::string::npos);
  EXPECT_EQ(s.read("D"), "one     " + kNiZtv);
  EXPECT_EQ(s.read("_user1.dat"), "D 10 1\r\r\n");
}

TEST(Imtab1, AllRowsOneIndex) {
  Scratch s;
  std::string table;
  std::string codes;
  for (int i = 0; i < 300; ++i) {
    // The trail byte runs from 0x40 to 0x7B and the internal code's low byte from 0x17 to 0x52 in
    // step with it. All the index strings are equal, so the sort exchanges nothing and the codes
    // keep the table's order.
    table += "same \xA4" + std::string(1, static_cast<char>(0x40 + i % 60)) + "\r\n";
    codes += "\xA3" + std::string(1, static_cast<char>(0x17 + i % 60));
  }
  s.write("T", table);
  const RunResult r = run_imtab1(s, {"T", "D"});
  EXPECT_EQ(r.exit_code, 0);
  // Repeated neighbours are none: every 60 rows the codes come round again.
  EXPECT_EQ(s.read("D"), "same    " + codes);
  // One group of 300 rows makes a record of 8 + 2 x 300 = 608 bytes.
  EXPECT_EQ(s.read("_user1.dat"), "D 608 1\r\r\n");
}

TEST(Imtab1, RegistryNamesTheDictionaryAsTyped) {
  Scratch s;
  std::filesystem::create_directories(s.path("sub/dir"));
  s.write("T", "b " + kNi + "\r\na " + kHao + "\r\n");
  // The roundabout path must reach the registry and the console unchanged, while the file itself
  // is read back below under its short path.
  const RunResult r = run_imtab1(s, {"T", "sub/dir/../dir/My.DIC"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("sub/dir/My.DIC"), "a       " + kHaoZtv + "b       " + kNiZtv);
  EXPECT_EQ(s.read("_user1.dat"), "sub/dir/../dir/My.DIC 10 2\r\r\n");
  EXPECT_NE(r.out.find("Writing data to sub/dir/../dir/My.DIC\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nT has been successfully converted to sub/dir/../dir/My.DIC\n"),
            std::string::npos);
}

}  // namespace
