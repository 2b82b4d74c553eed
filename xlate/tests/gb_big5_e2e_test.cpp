// Menu entries 2 and 3 of the built XLATE, run in a scratch folder with the
// menu answer on standard input.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "g2b_test_tables.h"
#include "testing/run_program.h"

namespace xlate {
namespace {

namespace fs = std::filesystem;
using testing::bytes_text;
using testing::example_table;
using testing::table_of;
using zt::testing::program;
using zt::testing::RunResult;
using zt::testing::Scratch;

// UTF-8 text in another character set, through the system's iconv.
std::string encode(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inleft = in.size(), outleft = out.size();
  const std::size_t done = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << utf8;
  out.resize(out.size() - outleft);
  return out;
}

// GB's dash (U+2015) and BIG5's (U+2014) are one mark under two code points.
constexpr const char* kSimplified =
    "我们的国家很大。这是一个简单的例子：汉字转换，繁体与简体。里面\u2015\u2015";
constexpr const char* kTraditional =
    "我們的國家很大。這是一個簡單的例子：漢字轉換，繁體與簡體。裡面——";

RunResult convert(const fs::path& xlate, const fs::path& cwd, const std::string& entry) {
  fs::remove(cwd / "out.txt");  // no overwrite question
  return zt::testing::run(xlate.string(), {"in.txt", "out.txt"}, entry + "\n", cwd);
}

std::string file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

const std::string kWorking = "Working...\n";
const std::string kNotFound = "Working...\n\nData file not found!\n";

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The built program finds the shipped table beside itself.
TEST(XlateGbBig5, ShippedTableBothWays) {
  Scratch scratch;
  const std::string crlf = "\r\n";
  scratch.write("in.txt", encode(kSimplified, "GB2312") + crlf + "ok" + crlf);
  RunResult r = convert(program("XLATE"), scratch.dir(), "2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(ends_with(r.out, kWorking)) << r.out;
  const std::string big5 = encode(kTraditional, "BIG5") + crlf + "ok" + crlf;
  EXPECT_EQ(scratch.read("out.txt"), big5);

  // Back: the line ends keep only their CR.
  scratch.write("in.txt", big5);
  r = convert(program("XLATE"), scratch.dir(), "3");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(ends_with(r.out, kWorking)) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), encode(kSimplified, "GB2312") + "\rok\r");
}

// A Unix text (LF line ends) goes to BIG5 with its LF and comes back with
// the CR line ends of entry 3, none lost.
TEST(XlateGbBig5, UnixTextRoundTrip) {
  Scratch scratch;
  const std::string gb = encode(kSimplified, "GB2312");
  scratch.write("in.txt", gb + "\nok\n\n" + gb);
  RunResult r = convert(program("XLATE"), scratch.dir(), "2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::string big5 = encode(kTraditional, "BIG5");
  EXPECT_EQ(scratch.read("out.txt"), big5 + "\nok\n\n" + big5);

  scratch.write("in.txt", *scratch.read("out.txt"));
  r = convert(program("XLATE"), scratch.dir(), "3");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), gb + "\rok\r\r" + gb);
}

TEST(XlateGbBig5, ZtxDocumentToBig5) {
  Scratch scratch;
  std::string doc = "YZTX3.00";
  doc.resize(40, '\0');
  // "a", CR, ZTX 0xBD37 (GB 0xD2BB), two backslashes.
  doc += "a\r\xBD\x37\\\\";
  scratch.write("in.txt", doc);
  const RunResult r = convert(program("XLATE"), scratch.dir(), "2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), "a\r\n" + encode("一", "BIG5") + "\\\\");
}

// A table in the current folder is used before the shipped one.
TEST(XlateGbBig5, TableInCurrentFolderComesFirst) {
  Scratch scratch;
  scratch.write("GB2BIG.TAB", bytes_text(table_of({0xFFFF, 0xB0A1, 0xA440, 0xFFFF, 0xFFFF})));
  scratch.write("in.txt", "\xB0\xA1\xD2\xBB");
  const RunResult r = convert(program("XLATE"), scratch.dir(), "2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), "\xA4\x40\xA1\xBC");
}

// A folder named GB2BIG.TAB does not open; the search goes on to the table
// beside the program.
TEST(XlateGbBig5, FolderNamedLikeTheTableIsPassedOver) {
  Scratch scratch;
  fs::create_directory(scratch.path("GB2BIG.TAB"));
  scratch.write("in.txt", "\xB0\xA1");
  const RunResult r = convert(program("XLATE"), scratch.dir(), "2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(scratch.read("out.txt"), "\xB0\xDA");
}

// A copy of the program in a folder of its own, run from another folder: it
// finds no table unless one is put there.
class XlateWithoutShippedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fs::exists(fs::path(ZT_GB2BIG_DIR) / "GB2BIG.TAB"))
      GTEST_SKIP() << "an installed GB2BIG.TAB in " << ZT_GB2BIG_DIR << " would be found";
    fs::create_directory(scratch.path("bin"));
    fs::create_directory(work);
    fs::copy_file(program("XLATE"), xlate);
  }
  RunResult run(const std::string& entry) { return convert(xlate, work, entry); }
  Scratch scratch;
  fs::path work = scratch.path("work");
  fs::path xlate = scratch.path("bin") / "XLATE";
};

TEST_F(XlateWithoutShippedTable, NoTableMeansDataFileNotFound) {
  for (const std::string entry : {"2", "3"}) {
    put(work / "in.txt", "\xB0\xA1");
    fs::remove(work / "out.txt");
    const RunResult r = run(entry);
    EXPECT_EQ(r.exit_code, 1) << entry;
    EXPECT_TRUE(ends_with(r.out, kNotFound)) << entry << r.out;
    ASSERT_TRUE(fs::exists(work / "out.txt")) << entry;
    EXPECT_EQ(file(work / "out.txt"), "") << entry;
  }
}

TEST_F(XlateWithoutShippedTable, FolderNamedLikeTheTableIsNoTable) {
  fs::create_directory(work / "GB2BIG.TAB");
  put(work / "in.txt", "\xA4\x40");
  const RunResult r = run("3");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(ends_with(r.out, kNotFound)) << r.out;
  EXPECT_EQ(file(work / "out.txt"), "");
}

TEST_F(XlateWithoutShippedTable, TableBesideTheProgram) {
  put(scratch.path("bin") / "GB2BIG.TAB", bytes_text(example_table()));
  put(work / "in.txt", "\xD6\xD0");
  const RunResult r = run("2");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(file(work / "out.txt"), "\xA4\xA4");
}

// Damaged tables are used as they are: what they hold is found, the rest
// becomes the substitutes, and the conversion ends normally.
TEST_F(XlateWithoutShippedTable, DamagedTables) {
  auto odd = example_table();
  odd.push_back(0xFF);
  auto no_end = example_table();
  no_end.resize(no_end.size() - 4);
  const auto cut = table_of({0xFFFF, 0xD2BB, 0xA440, 0xFFFF, 0xB0A1});
  struct Case {
    const char* name;
    std::vector<unsigned char> table;
    std::string gb_in, big5_out, big5_in, gb_out;
  };
  const std::vector<Case> cases = {
      {"odd length", odd, "\xD2\xBB\xB0\xA1", "\xA4\x40\xB0\xDA", "\xA4\xA7\xA4\xA8",
       "\xD6\xD0\xA1\xF5"},
      {"no end marker", no_end, "\xB0\xA1x", "\xB0\xDAx", "\xB0\xDA\xA4\x41", "\xB0\xA1\xA1\xF5"},
      {"cut inside a record", cut, "\xD2\xBB\xB0\xA1", "\xA4\x40\xA1\xBC", "\xA4\x40\xB0\xDA",
       "\xD2\xBB\xA1\xF5"},
      {"empty", {}, "a\xD2\xBB", "a\xA1\xBC", "a\xA4\x40", "a\xA1\xF5"},
  };
  for (const Case& c : cases) {
    put(work / "GB2BIG.TAB", bytes_text(c.table));
    put(work / "in.txt", c.gb_in);
    RunResult r = run("2");
    EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_TRUE(ends_with(r.out, kWorking)) << c.name << r.out;
    EXPECT_EQ(file(work / "out.txt"), c.big5_out) << c.name;
    put(work / "in.txt", c.big5_in);
    r = run("3");
    EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(file(work / "out.txt"), c.gb_out) << c.name;
  }
}

}  // namespace
}  // namespace xlate
