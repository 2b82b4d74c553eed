// XLATE's command-line form, run as a script runs it: in a scratch folder,
// names or pipes, the data alone on standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xlate_e2e.h"

namespace xlate {
namespace {

using testing::by_menu;
using testing::gb_text;
using testing::sample;
using testing::xlate;
using zt::testing::RunResult;
using zt::testing::Scratch;

const std::string kCountLine = ": 0 characters had no code in ";

struct Pair {
  int entry;
  std::vector<std::string> kinds;
  std::string input;  // "gb", "ztx", "hz" or "big5"
};

TEST(CommandLineForm, MenuPairsGiveTheMenusBytesFromFilesAndPipes) {
  Scratch dir;
  const std::string gb = gb_text();
  const std::string hz = by_menu(dir, gb, 1);
  const std::string big5 = by_menu(dir, gb, 2);
  const std::string ztx = sample("letter.ztx");
  const auto text = [&](const std::string& kind) {
    return kind == "gb" ? gb : kind == "hz" ? hz : kind == "big5" ? big5 : ztx;
  };
  const Pair pairs[] = {
      {0, {"--from", "hz", "--to", "gb"}, "hz"},     {1, {"--from", "gb", "--to", "hz"}, "gb"},
      {1, {"--from", "ztx", "--to", "hz"}, "ztx"},   {2, {"--from", "gb", "--to", "big5"}, "gb"},
      {2, {"--from", "ztx", "--to", "big5"}, "ztx"}, {3, {"--from", "big5", "--to", "gb"}, "big5"},
  };
  for (const Pair& p : pairs) {
    const std::string input = text(p.input);
    const std::string expected = by_menu(dir, input, p.entry);
    ASSERT_FALSE(expected.empty());
    dir.write("in", input);
    std::vector<std::string> named = p.kinds;
    named.insert(named.end(), {"in", "out"});
    RunResult r = xlate(dir, named, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("out"), expected) << p.kinds[1] << " to " << p.kinds[3];
    EXPECT_NE(r.err.find("XLATE: in" + kCountLine), std::string::npos) << r.err;
    // By the entry's number, from the file (read again from its start).
    r = xlate(dir, {"-q", "-e", std::to_string(p.entry), "in", "by_number"}, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("by_number"), expected) << "-e " << p.entry << " from " << p.input;
    // From a pipe to a pipe, and by the entry's number.
    for (const std::vector<std::string>& args :
         {p.kinds, std::vector<std::string>{"-e", std::to_string(p.entry), "-q"}}) {
      r = xlate(dir, args, input);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.out, expected) << args[0] << " " << args[1] << " from " << p.input;
    }
  }
}

TEST(CommandLineForm, ChainedConversionsAreTheirStepsInARow) {
  Scratch dir;
  const std::string gb = gb_text();
  const std::string hz = by_menu(dir, gb, 1);
  const auto run = [&](const std::vector<std::string>& args, const std::string& input) {
    const RunResult r = xlate(dir, args, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  };
  const std::string utf8 = run({"-q", "--from", "gb", "--to", "utf-8"}, gb);
  const std::string decoded = by_menu(dir, hz, 0);
  EXPECT_EQ(run({"-q", "--from", "hz", "--to", "utf-8"}, hz),
            run({"-q", "--from", "gb", "--to", "utf-8"}, decoded));
  EXPECT_EQ(run({"-q", "--from", "hz", "--to", "big5"}, hz), by_menu(dir, decoded, 2));
  EXPECT_EQ(run({"-q", "--from", "utf-8", "--to", "hz"}, utf8), hz);
  const std::string big5 = by_menu(dir, gb, 2);
  EXPECT_EQ(run({"-q", "--from", "big5", "--to", "hz"}, big5),
            by_menu(dir, by_menu(dir, big5, 3), 1));
  // A document's body as GB: entry 1 and then entry 0 on its short lines.
  const std::string ztx = sample("letter.ztx");
  const std::string ztx_gb = run({"-q", "--from", "ztx", "--to", "gb"}, ztx);
  EXPECT_EQ(ztx_gb, by_menu(dir, by_menu(dir, ztx, 1), 0));
  EXPECT_EQ(run({"-q", "--from", "ztx", "--to", "utf-8"}, ztx),
            run({"-q", "--from", "gb", "--to", "utf-8"}, ztx_gb));
}

TEST(CommandLineForm, CharactersWithNoCodeAreCountedOrStopAStrictRun) {
  Scratch dir;
  // The snowman (offset 3) has no code in either set, U+4EEC (offset 7)
  // none in BIG5. A broken sequence counts as one.
  const std::string utf8 = "ab\n\xE2\x98\x83 z\xE4\xBB\xAC.\xE5\x95";
  struct Case {
    std::string to;
    std::string output;
    std::string count;
    std::string strict;
  };
  const Case cases[] = {
      {"gb", "ab\n\xA1\xF5 z\xC3\xC7.\xA1\xF5", "2 characters had no code in GB 2312",
       "no code in GB 2312 for the character at byte 3"},
      {"big5", "ab\n\xA1\xBC z\xA1\xBC.\xA1\xBC", "3 characters had no code in BIG5",
       "no code in BIG5 for the character at byte 3"},
  };
  for (const Case& c : cases) {
    RunResult r = xlate(dir, {"--from", "utf-8", "--to", c.to}, utf8);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.err, "XLATE: standard input: " + c.count + "\n");
    r = xlate(dir, {"-q", "--from", "utf-8", "--to", c.to}, utf8);
    EXPECT_EQ(r.err, "");
    // Strict: exit 1, nothing on standard output, no new file, an old one kept.
    r = xlate(dir, {"--strict", "--from", "utf-8", "--to", c.to}, utf8);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "XLATE: standard input: " + c.strict + "\n");
    dir.write("in", utf8);
    r = xlate(dir, {"--strict", "--from", "utf-8", "--to", c.to, "in", "new"}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("new"));
    dir.write("old", "kept");
    r = xlate(dir, {"--strict", "--from", "utf-8", "--to", c.to, "in", "old"}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("old"), "kept");
    EXPECT_EQ(r.err, "XLATE: in: " + c.strict + "\n");
  }
  // Without a character that has no code, a strict run writes its output.
  const RunResult r = xlate(dir, {"--strict", "-q", "--from", "utf-8", "--to", "gb"}, "ok\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "ok\n");
  // The table's conversions count too: a BIG5 code GB2BIG.TAB does not hold.
  const RunResult t = xlate(dir, {"--from", "big5", "--to", "gb", "--strict"}, "x\xF9\xFE");
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.err, "XLATE: standard input: no code in GB 2312 for the character at byte 1\n");
}

// The count of a long text converted a block at a time on several workers
// is the count of its pieces.
TEST(CommandLineForm, CountsHoldOverManyBlocks) {
  Scratch dir;
  // A piece with characters of no code in either set and malformed bytes.
  std::string utf8 = "\xE2\x98\x83 \xE4\xBB\xAC\xE5\x95\x8A\xFF\n";
  const RunResult converted = xlate(dir, {"-q", "--from", "gb", "--to", "utf-8"}, gb_text());
  utf8 += converted.out;
  // A code GB2BIG.TAB does not answer, a lone lead byte, a line end.
  const std::string big5 = by_menu(dir, gb_text(), 2) + "\xF9\xFE\xA4 x\n";
  const struct {
    std::vector<std::string> kinds;
    std::string piece;
  } cases[] = {
      {{"--from", "utf-8", "--to", "gb"}, utf8},
      {{"--from", "utf-8", "--to", "big5"}, utf8},
      {{"--from", "utf-8", "--to", "hz"}, utf8},
      {{"--from", "big5", "--to", "gb"}, big5},
      {{"--from", "big5", "--to", "utf-8"}, big5},
      // With a code that GB 2312 leaves unassigned.
      {{"--from", "gb", "--to", "big5"},
       xlate(dir, {"-q", "--from", "utf-8", "--to", "gb"}, utf8).out + "\xA2\xA1\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    const int times = 1 + (5 << 20) / static_cast<int>(c.piece.size());
    for (int i = 0; i < times; ++i) text += c.piece;
    const RunResult one = xlate(dir, c.kinds, c.piece);
    const RunResult all = xlate(dir, c.kinds, text);
    const auto count = [](const std::string& err) {
      return std::stoull(err.substr(err.find(": ", 8) + 2));
    };
    ASSERT_EQ(one.exit_code, 0) << one.err;
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_GT(count(one.err), 0u) << c.kinds[1] << " to " << c.kinds[3] << ": " << one.err;
    EXPECT_EQ(count(all.err), count(one.err) * static_cast<unsigned>(times))
        << c.kinds[1] << " to " << c.kinds[3] << ": " << all.err;
    std::string expected;
    for (int i = 0; i < times; ++i) expected += one.out;
    EXPECT_TRUE(all.out == expected) << c.kinds[1] << " to " << c.kinds[3];
  }
}

// Each argument reaches the program whole, as it was given: blanks, quotes,
// backslashes before a quote or at the end, UTF-8, an empty one (on Windows
// they travel as one command line and are read back into arguments).
TEST(CommandLineForm, ArgumentsComeThroughWhole) {
  Scratch dir;
  const std::string kinds[] = {"a b",     "say \"hi\"", "trailing\\", "\\\\server\\share\\",
                               "end\\\"", "tab\tin",    "",           "詞表",
                               "%PATH%",  "a^b&c|d",    "-x",         "a blank, a backslash\\"};
  for (const std::string& kind : kinds) {
    const RunResult r = xlate(dir, {"--from", kind, "--to", "gb"}, "");
    EXPECT_EQ(r.exit_code, 2) << kind;
    EXPECT_EQ(r.err,
              "XLATE: unknown kind '" + kind + "'\nTry 'XLATE --help' for more information.\n");
  }
}

TEST(CommandLineForm, ErrorsGoToStandardErrorWithTheName) {
  Scratch dir;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  dir.write("here", "x");
  const Case cases[] = {
      {{"--from", "gb", "--to", "hz", "missing"},
       1,
       "XLATE: missing: cannot open: No such file or directory\n"},
      {{"--from", "gb", "--to", "hz", "here", "here"}, 1, "XLATE: here: is the input file\n"},
      {{"-n", "--from", "gb", "--to", "hz", "-", "here"},
       1,
       "XLATE: here: exists (not replaced: --no-clobber)\n"},
      {{"--from", "gb"}, 2, "XLATE: --from and --to go together\n"},
      {{"--from", "gb", "--to", "ztx"}, 2, "XLATE: ztx is for input only\n"},
      {{"--from", "koi8", "--to", "gb"}, 2, "XLATE: unknown kind 'koi8'\n"},
      {{"-e", "5"}, 2, "XLATE: no menu entry '5' (0 to 4)\n"},
      {{"-q", "--bogus"}, 2, "XLATE: unknown option '--bogus'\n"},
      {{"--cut", "here"}, 2, "XLATE: a cut takes two names: the input and the pieces' stem\n"},
      {{"--keep-line-ends", "--from", "gb", "--to", "big5"},
       2,
       "XLATE: --keep-line-ends is for BIG5 to GB (or HZ)\n"},
      {{"--from", "ztx", "--to", "gb"}, 1, "XLATE: standard input: not a ZTX document\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = xlate(dir, c.args, "plain text\n");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.err;
    EXPECT_EQ(r.out, "");
    const std::string usage = c.exit_code == 2 ? "Try 'XLATE --help' for more information.\n" : "";
    EXPECT_EQ(r.err, c.err + usage);
  }
  EXPECT_EQ(dir.read("here"), "x");
}

TEST(CommandLineForm, KeepLineEndsAndSoftBreaksGiveTheTextBack) {
  Scratch dir;
  // BIG5 with Unix and DOS line ends and a TAB: entry 3 makes them CRs and
  // drops the TAB; --keep-line-ends keeps them.
  const std::string big5 = "\xA4\xA4\xA4\xE5\n\tx\r\ny\n";
  RunResult r = xlate(dir, {"-q", "-e", "3"}, big5);
  EXPECT_EQ(r.out, "\xD6\xD0\xCE\xC4\rx\ry\r");
  r = xlate(dir, {"-q", "--keep-line-ends", "-e", "3"}, big5);
  EXPECT_EQ(r.out, "\xD6\xD0\xCE\xC4\n\tx\r\ny\n");
  r = xlate(dir, {"-q", "--keep-line-ends", "--from", "big5", "--to", "gb"}, big5);
  EXPECT_EQ(r.out, "\xD6\xD0\xCE\xC4\n\tx\r\ny\n");

  // GB to HZ with soft breaks and back: the text again, byte for byte;
  // every HZ line 7-bit and at most 79 bytes.
  const std::string gb = gb_text();
  r = xlate(dir, {"-q", "--soft-breaks", "--from", "gb", "--to", "hz"}, gb);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string hz = r.out;
  EXPECT_NE(hz.find("~\n"), std::string::npos);  // the lines were long enough to break
  std::size_t line_start = 0;
  for (std::size_t i = 0; i <= hz.size(); ++i) {
    if (i == hz.size() || hz[i] == '\n' || hz[i] == '\r') {
      EXPECT_LE(i - line_start, 79u);
      line_start = i + 1;
    } else {
      EXPECT_LT(static_cast<unsigned char>(hz[i]), 0x80);
    }
  }
  r = xlate(dir, {"-q", "--from", "hz", "--to", "gb"}, hz);
  EXPECT_EQ(r.out, gb);
  EXPECT_EQ(by_menu(dir, hz, 0), gb);  // the menu's reader drops the breaks too
  // Without them the menu's hard breaks stay in the text.
  EXPECT_NE(by_menu(dir, by_menu(dir, gb, 1), 0), gb);
}

TEST(CommandLineForm, ManyFilesInOneRunGoOnPastAFailure) {
  Scratch dir;
  std::filesystem::create_directory(dir.path("src"));
  std::filesystem::create_directory(dir.path("dst"));
  dir.write("src/a.gb", sample("news.gb"));
  dir.write("src/b.gb", sample("spring.gb"));
  const RunResult r = xlate(
      dir, {"-q", "--from", "gb", "--to", "big5", "-d", "dst", "src/a.gb", "src/nope", "src/b.gb"},
      "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "XLATE: src/nope: cannot open: No such file or directory\n");
  EXPECT_EQ(dir.read("dst/a.gb"), by_menu(dir, sample("news.gb"), 2));
  EXPECT_EQ(dir.read("dst/b.gb"), by_menu(dir, sample("spring.gb"), 2));
  EXPECT_FALSE(dir.exists("dst/nope"));
}

TEST(CommandLineForm, CutGivesTheMenusPieces) {
  Scratch dir;
  std::string big;
  while (big.size() < 180000) big += gb_text();
  dir.write("big.gb", big);
  RunResult r = xlate(dir, {"big.gb", "menu.txt"}, "4\n");
  ASSERT_EQ(r.exit_code, 0);
  r = xlate(dir, {"--cut", "big.gb", "piece"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  std::string joined;
  for (int k = 1; dir.exists("menu." + std::to_string(k)); ++k) {
    EXPECT_EQ(dir.read("piece." + std::to_string(k)), dir.read("menu." + std::to_string(k)));
    joined += dir.read("piece." + std::to_string(k)).value_or("");
  }
  EXPECT_EQ(joined, big);
  r = xlate(dir, {"-e", "4", "big.gb", "other.out"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("other.out"), "");
  EXPECT_EQ(dir.read("other.1"), dir.read("menu.1"));
  r = xlate(dir, {"-n", "--cut", "big.gb", "piece"}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "XLATE: piece.1: exists (not replaced: --no-clobber)\n");
}

}  // namespace
}  // namespace xlate
