// The command flow of the built program: names, guards, the menu, and the
// transcript of each operation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "xlate_e2e.h"

namespace xlate {
namespace {

using namespace xlate::testing;

// The literal is split in two because a hex escape takes every hex digit that follows: written
// together, the B would be read as part of \xA1. The text holds one case of each kind: plain
// letters, a two-byte code, a tilde, which HZ must escape, and a CR LF.
const std::string kGb =
    "A\xB0\xA1"
    "B~\r\n";
// The HZ form of kGb, byte for byte: ~{ and ~} enclose two-byte codes with their high bits
// cleared, so 0xB0 0xA1 becomes 0x30 0x21, "0!", and a plain tilde is doubled. The tests compare
// against this pair in both directions, so a change to one constant needs the matching change to
// the other.
const std::string kHz = "A~{0!~}B~~\r\n";

TEST(XlateFlow, EncodesAndDecodesFromTheCommandLine) {
  Scratch dir;
  dir.write("g.txt", kGb);
  auto r = xlate(dir, {"g.txt", "h.txt"}, "1\n");
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kEncoded);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("h.txt"), kHz);

  // The second run reads the file the first one wrote, in the same folder, so the two together
  // prove that encoding loses nothing.
  r = xlate(dir, {"h.txt", "back.txt"}, "0\n");
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kDecoded);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("back.txt"), kGb);
}

TEST(XlateFlow, WrongArgumentCountPrintsUsage) {
  // One name and three names are both wrong; the other tests show that none at all leads to the
  // prompts and that two are taken as input and output.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"g.txt"}, std::vector<std::string>{"g.txt", "h.txt", "x"}}) {
    Scratch dir;
    dir.write("g.txt", kGb);
    const auto r = xlate(dir, args, "1\n");
    EXPECT_EQ(r.out, kBanner + kUsage);
    EXPECT_EQ(r.exit_code, 2);
    // The folder still holds just the input, so the usage message comes before any output is made.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"g.txt"});
  }
}

TEST(XlateFlow, AsksForNamesAndStopsOnAnEmptyAnswer) {
  struct Case {
    std::string input;
    std::string out;
    int exit_code;
  };
  // The first two rows show that end of input and an empty line both stop at the question being
  // asked. In the fourth row the empty second answer ends the run, and the 1 after it is not taken
  // as a name. The last row ends its lines in CR LF: the CR must not become part of a name or of
  // the menu answer.
  const Case cases[] = {
      {"", kBanner + kAskInput, 1},
      {"\n", kBanner + kAskInput, 1},
      {"g.txt\n", kBanner + kAskInput + kAskOutput, 1},
      {"g.txt\n\n1\n", kBanner + kAskInput + kAskOutput, 1},
      {"g.txt\nh.txt\n1\n", kBanner + kAskInput + kAskOutput + kMenu + kWorking + kEncoded, 0},
      {"g.txt\r\nh.txt\r\n1\r\n", kBanner + kAskInput + kAskOutput + kMenu + kWorking + kEncoded,
       0},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", kGb);
    const auto r = xlate(dir, {}, c.input);
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.input;
    // An empty optional means that no such file exists, which is stricter than an empty file: a
    // run stopped at the prompts must not create h.txt.
    EXPECT_EQ(dir.read("h.txt"), c.exit_code == 0 ? std::optional<std::string>(kHz) : std::nullopt);
  }
}

// Identical names and other names of the input alike: the error, then the
// prompts, whose names are used; the input is never touched.
TEST(XlateFlow, TwoNamesOfOneFileAreRefused) {
  std::vector<std::string> second_names = {"g.txt", "./g.txt", "sub/../g.txt", "hard.txt"};
  // A symbolic link needs a privilege on Windows; there a name in other case,
  // or written with backslashes, is the same file.
  if (zt::testing::on_windows()) {
    second_names.insert(second_names.end(), {"G.TXT", ".\\g.txt", "sub\\..\\g.txt"});
  } else {
    second_names.emplace_back("soft.txt");
  }
  for (const std::string& second : second_names) {
    Scratch dir;
    dir.write("g.txt", kGb);
    // The spelling "sub/../g.txt" resolves on POSIX systems only if sub is a real folder.
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_hard_link(dir.path("g.txt"), dir.path("hard.txt"));
    if (!zt::testing::on_windows()) std::filesystem::create_symlink("g.txt", dir.path("soft.txt"));
    // The answers give the same refused pair a second time, at the prompts, and then a good pair
    // and the menu entry. This shows that typed names go through the same check as those of the
    // command line.
    const auto r = xlate(dir, {"g.txt", second}, "g.txt\n" + second + "\ng.txt\nh.txt\n1\n");
    EXPECT_EQ(r.out, kBanner + kSameNames + kAskInput + kAskOutput + kSameNames + kAskInput +
                         kAskOutput + kMenu + kWorking + kEncoded)
        << second;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("g.txt"), kGb) << second;
    EXPECT_EQ(dir.read("h.txt"), kHz) << second;
  }
}

TEST(XlateFlow, NamesDifferingInCaseAreTwoFiles) {
  if (zt::testing::on_windows()) GTEST_SKIP() << "Windows names are compared without case";
  Scratch dir;
  dir.write("g.txt", kGb);
  // The old G.txt has to be there: the overwrite question about it, instead of the same-names
  // error, is what shows that it counts as another file.
  dir.write("G.txt", "old");
  const auto r = xlate(dir, {"g.txt", "G.txt"}, "y\n1\n");
  EXPECT_EQ(r.out, kBanner + overwrite_question("G.txt") + kMenu + kWorking + kEncoded);
  EXPECT_EQ(dir.read("G.txt"), kHz);
}

TEST(XlateFlow, MissingInput) {
  Scratch dir;
  // The output's folder is missing too, yet the one message expected is about the input, so the
  // input must be looked at first.
  const auto r = xlate(dir, {"none.txt", "no/such/folder/h.txt"}, "1\n");
  EXPECT_EQ(r.out, kBanner + kNotFound);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(dir.names().empty());
}

TEST(XlateFlow, OverwriteQuestion) {
  struct Case {
    std::string key;
    bool overwritten;
  };
  // Only an answer that begins with n or N, or the end of input, refuses; an empty line and an
  // escape character count as yes. "yes" also checks that the whole line is consumed: a leftover
  // "es" would reach the menu, where words that are not numbers decode instead of encode.
  const Case cases[] = {{"y\n", true},    {"Y\n", true},      {"\n", true},
                        {"\x1b\n", true}, {"yes\n", true},    {"n\n", false},
                        {"N\n", false},   {"no\n1\n", false}, {"", false}};
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", kGb);
    dir.write("h.txt", "old text");
    // An empty key is the end of input.
    const auto r = xlate(dir, {"g.txt", "h.txt"}, c.key.empty() ? "" : c.key + "1\n");
    const std::string asked = kBanner + overwrite_question("h.txt");
    EXPECT_EQ(r.out, c.overwritten ? asked + kMenu + kWorking + kEncoded : asked) << c.key;
    EXPECT_EQ(r.exit_code, c.overwritten ? 0 : 1) << c.key;
    EXPECT_EQ(dir.read("h.txt"), c.overwritten ? kHz : "old text") << c.key;
  }
}

// Builds a document whose header is the tag padded with zero bytes to 40 bytes, so the body starts
// at offset 40. A tag longer than 40 bytes would be cut by the resize.
std::string ztx_document(const std::string& tag, const std::string& body) {
  std::string doc = tag;
  doc.resize(40, '\0');
  return doc + body;
}

TEST(XlateFlow, ZtxDocumentsAreToldByTheirFirstFourBytes) {
  const std::string body =
      "a\\\\b\\\xB0\xA1"
      "c\r\xAA\xC1";
  struct Case {
    std::string what;
    std::string input;
    std::string hz;
  };
  // The first and fourth rows convert the same body in both ways. As a document, the doubled
  // backslash becomes one, the backslash before a code is dropped, a lone CR becomes CR LF, and
  // 0xAAC1 comes out as "!!". As text, backslashes and the CR stay as they are and 0xAAC1 is just
  // stripped of its high bits to "*A". A tagged file with no body, or with less than a full
  // header, still succeeds and gives an empty output.
  const Case cases[] = {
      {"binary document", ztx_document("YZTX3.00", body), "a\\b~{0!~}c\r\n~{!!~}"},
      {"document with a short body", ztx_document("YZTX3.00", ""), ""},
      {"header cut short", "YZTX3.00", ""},
      {"lower case tag is text", "yztx" + body, "yztxa\\\\b\\~{0!~}c\r~{*A~}"},
      {"tag further on is text", "xYZTX", "xYZTX"},
      {"short file", "YZ", "YZ"},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("doc", c.input);
    const auto r = xlate(dir, {"doc", "h.txt"}, "1\n");
    EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kEncoded) << c.what;
    EXPECT_EQ(dir.read("h.txt"), c.hz) << c.what;
  }
}

// In a document a backslash is a single-byte character: it closes an open
// run, so the code it escapes always opens a new one, after the look-ahead
// that may start a new line.
TEST(XlateFlow, EscapedCodesInADocumentOpenANewRun) {
  const std::string code = "\xB0\xA1";  // ZTX and GB 0xB0A1, HZ "0!"
  const std::string escaped = "\\" + code;
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += escaped;
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string what;
    std::string body;
    std::string hz;
  };
  // The expected breaks follow from the widths: a run of one code takes 6 columns, "~{0!~}". After
  // 70 letters and one run, 76 columns are used and another run would reach 82, so it moves to a
  // new line. 37 codes in one run take 2 + 74 + 2 = 78 columns. In the last row 13 runs fill 78
  // columns and the other 7 follow on the next line. A plain code after an escaped one joins the
  // run already open, and a backslash or half a code at the very end is dropped.
  const Case cases[] = {
      {"after a plain code", code + escaped, "~{0!~}~{0!~}"},
      {"between plain codes", code + escaped + code, "~{0!~}~{0!0!~}"},
      {"after a single-byte character", "a" + escaped, "a~{0!~}"},
      {"run near the end of a line", times("x", 70) + code + escaped,
       times("x", 70) + "~{0!~}\n~{0!~}"},
      {"after a full line", times("x", 79) + escaped, times("x", 79) + "\n~{0!~}"},
      {"after a full run", times(code, 37) + escaped, "~{" + times("0!", 37) + "~}\n~{0!~}"},
      {"backslash at the very end", code + "\\", "~{0!~}"},
      {"escaped code cut off at the end", code + "\\\xB0", "~{0!~}"},
      {"a run of escaped codes", twenty, times("~{0!~}", 13) + "\n" + times("~{0!~}", 7)},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("doc", ztx_document("YZTX3.00", c.body));
    const auto r = xlate(dir, {"doc", "h.txt"}, "1\n");
    EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kEncoded) << c.what;
    EXPECT_EQ(dir.read("h.txt"), c.hz) << c.what;
  }
}

// Refused after the output is opened: a new output is left empty, an
// existing one as it was.
TEST(XlateFlow, ZtxAsciiDocumentIsRefusedAfterTheOutputIsOpened) {
  const std::string refused =
      "Error: Input file is a ZTX ASCII file!\n"
      "Use old version of ZTX to open then save it as a binary file before converting.\n";
  Scratch dir;
  dir.write("doc", ztx_document("AZTX3.00", "text"));
  dir.write("h.txt", "old text");
  // The 1 is there for a menu that is never shown: the refusal comes after the question and before
  // the menu.
  auto r = xlate(dir, {"doc", "h.txt"}, "y\n1\n");
  EXPECT_EQ(r.out, kBanner + overwrite_question("h.txt") + refused);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("h.txt"), "old text");
  r = xlate(dir, {"doc", "new.txt"}, "1\n");
  EXPECT_EQ(r.out, kBanner + refused);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("new.txt"), "");
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // more macro arguments. The exact list also shows that no temporary file stays behind.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"doc", "h.txt", "new.txt"}));
}

TEST(XlateFlow, MenuAnswers) {
  struct Case {
    std::string answers;
    int menus;         // times the menu is shown
    std::string done;  // what follows "Working...", empty when it never comes
  };
  // Numbers outside 0 to 4 show the menu again, and so do those too big for an int: 4294967297 is
  // 2^32 + 1 and would pass for 1 if it were cut to 32 bits. An answer without leading digits
  // counts as 0 and decodes, while "1abc" counts as 1. In the last row the digit is byte 65536,
  // just inside the 64 KiB limit, so it is still seen.
  const Case cases[] = {
      {"1\n", 1, kEncoded},
      {"7\n-1\n1\n", 3, kEncoded},
      {"99999999999999999999\n4294967297\n1\n", 3, kEncoded},
      {"abc\n", 1, kDecoded},
      {"\n", 1, kDecoded},
      {"  1\n", 1, kEncoded},
      {"1abc\n", 1, kEncoded},
      {std::string(100000, '9') + "\n1\n", 2, kEncoded},
      // Past 64 KiB the line is cut: a number still being read there is not
      // known, and shows the menu again.
      {std::string(70000, '0') + "9\n1\n", 2, kEncoded},
      {std::string(70000, ' ') + "1\n1\n", 2, kEncoded},
      {"1" + std::string(70000, 'x') + "\n", 1, kEncoded},
      {std::string(65535, ' ') + "1\n", 1, kEncoded},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", kGb);
    const auto r = xlate(dir, {"g.txt", "h.txt"}, c.answers);
    std::string menus;
    for (int i = 0; i < c.menus; ++i) menus += kMenu;
    // Some answers are up to 100000 characters long, so a failure message shows just their first
    // 40.
    EXPECT_EQ(r.out, kBanner + menus + kWorking + c.done) << c.answers.substr(0, 40);
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(XlateFlow, EndOfInputAtTheMenuConvertsNothing) {
  Scratch dir;
  dir.write("g.txt", kGb);
  const auto r = xlate(dir, {"g.txt", "h.txt"}, "7\n");
  // The 7 brings the menu up a second time, and the end of input there adds a bare newline. The
  // output is already open by then, which is why h.txt exists and is empty.
  EXPECT_EQ(r.out, kBanner + kMenu + kMenu + "\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("h.txt"), "");
}

// The width counts the CR LF, so lines(1200, 100) is exactly 120000 bytes. It must be at least 2,
// because a negative difference would turn into a huge size in the cast.
std::string lines(int count, int width) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string(static_cast<std::size_t>(width - 2), 'x') + "\r\n";
  return text;
}

TEST(XlateFlow, CutsIntoNumberedPieces) {
  struct Case {
    std::string output;
    std::vector<std::string> pieces;
  };
  // The piece number replaces what follows the last dot of the file name, or is added after a dot
  // if there is none. The last row shows that a dot in the folder's name does not count.
  const Case cases[] = {
      {"lett.new", {"lett.1", "lett.2", "lett.3"}},
      {"lett", {"lett.1", "lett.2", "lett.3"}},
      {"a.b.c", {"a.b.1", "a.b.2", "a.b.3"}},
      {"d.x/lett", {"d.x/lett.1", "d.x/lett.2", "d.x/lett.3"}},
  };
  const std::string input = lines(1200, 100);
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("in.txt", input);
    std::filesystem::create_directory(dir.path("d.x"));
    const auto r = xlate(dir, {"in.txt", c.output}, "4\n");
    std::string announced;
    std::string joined;
    for (const auto& piece : c.pieces) {
      announced += "Now writing " + piece + "...\n";
      // A missing piece adds a marker instead of nothing, so the comparison with the input fails
      // visibly.
      joined += dir.read(piece).value_or("(missing)");
    }
    EXPECT_EQ(r.out, kBanner + kMenu + kWorking + announced) << c.output;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read(c.pieces[0])->size(), 50000u);
    EXPECT_EQ(dir.read(c.pieces[2])->size(), 20000u);
    EXPECT_EQ(joined, input) << c.output;
    // The name given as the output is itself created but stays empty; the text goes to the pieces
    // alone.
    EXPECT_EQ(dir.read(c.output), "") << c.output;
  }
}

// The README's command joins the pieces in their numbered order, also past
// the ninth piece, where "cat STEM.*" would put part.10 before part.2.
TEST(XlateFlow, ThePiecesJoinBackToTheInput) {
  if (zt::testing::on_windows()) GTEST_SKIP() << "the pieces are joined by a POSIX shell's loop";
  Scratch dir;
  std::string input;
  // The input grows to at least 12 * 65000 = 780000 bytes, enough for the part.13 asserted below.
  // Numbering the lines makes each one different, so pieces joined in a wrong order cannot equal
  // the input.
  for (int i = 0; input.size() < std::size_t{12} * 65000; ++i)
    input += "line " + std::to_string(i) + "\r\n";
  dir.write("big.txt", input);
  const auto r = xlate(dir, {"big.txt", "part.txt"}, "4\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(dir.read("part.13"));
  // The loop stops at the first number that has no file, so it relies on pieces numbered from 1
  // without gaps.
  const std::string join =
      "i=1; while [ -e \"part.$i\" ]; do cat \"part.$i\"; i=$((i+1)); done > joined";
  const auto joined = zt::testing::run("/bin/sh", {"-c", join}, "", dir.dir());
  ASSERT_EQ(joined.exit_code, 0) << joined.err;
  EXPECT_EQ(dir.read("joined"), input);
}

TEST(XlateFlow, CuttingAnEmptyFileWritesOneEmptyPiece) {
  Scratch dir;
  dir.write("in.txt", "");
  const auto r = xlate(dir, {"in.txt", "lett.new"}, "4\n");
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + "Now writing lett.1...\n");
  // Even with nothing to cut, the run makes both the first piece and the empty file of the
  // output's own name.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "lett.1", "lett.new"}));
  EXPECT_EQ(dir.read("lett.1"), "");
}

// A piece name that leads to the input is refused before any piece is made.
TEST(XlateFlow, PiecesNeverOverwriteTheInput) {
  struct Case {
    std::string input;
    std::string link;  // another name of the input, or empty
  };
  // The input is in turn the first piece, the last piece, and a file that the second piece's name
  // is hard-linked to. With p.3, a check made piece by piece would already have written p.1 and
  // p.2 before it noticed.
  const Case cases[] = {{"p.1", ""}, {"p.3", ""}, {"in.txt", "p.2"}};
  const std::string text = lines(1500, 100);  // three pieces
  for (const Case& c : cases) {
    Scratch dir;
    dir.write(c.input, text);
    if (!c.link.empty()) std::filesystem::create_hard_link(dir.path(c.input), dir.path(c.link));
    const auto before = dir.names();
    const auto r = xlate(dir, {c.input, "p.new"}, "4\n");
    EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kSameNames) << c.input;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read(c.input), text);
    // The output was opened before the cut was refused, so p.new is the one name that may be
    // added; a piece made too early would show up as a further one.
    auto after = before;
    after.push_back("p.new");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(dir.names(), after) << c.input;
  }
}

}  // namespace
}  // namespace xlate
