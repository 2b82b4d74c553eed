/*
 * Checks that ending a program midway prints its last words, gives the asked exit code and leaves
 * no unfinished output file behind. Each call runs in a child process, because end_program does
 * not come back and would otherwise end the test run itself; the parent then compares the captured
 * output and exit code.
 */
#include "program_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "cleanup.h"
#include "console.h"
#include "exit_codes.h"
#include "files.h"
#include "testing/in_child.h"
#include "testing/run_program.h"

namespace {

TEST(EndProgram, PrintsTheLastWordsAsTheyStandAndEndsWithTheCode) {
  // Each expected text starts with the unfinished line: the last words continue it with no line
  // end put in between or added after. Where the words hold CR LF, the captured text has a plain
  // LF.
  const struct {
    std::string_view last_words;
    int code;
    std::string_view out;
  } kCases[] = {
      {"", zt::kExitFailed, "open line "},
      {"Input file not found!", zt::kExitFailed, "open line Input file not found!"},
      {"Disk error! Can not write file.\n", zt::kExitFailed,
       "open line Disk error! Can not write file.\n"},
      {"\r\nCan not write T.DIC!\r\n", zt::kExitFailed, "open line \nCan not write T.DIC!\n"},
      {"File is successfully converted!\n", zt::kExitOk,
       "open line File is successfully converted!\n"},
      {"", zt::kExitUsage, "open line "},
      {"", zt::kExitBreak, "open line "},
  };
  for (const auto& c : kCases) {
    const auto result = zt::testing::in_child([&] {
      zt::say("open line ");
      zt::end_program(c.code, c.last_words);
      // If end_program came back, these words would join the output and the comparison below would
      // fail.
      zt::say("not reached");
    });
    EXPECT_EQ(result.out, c.out) << "last words " << c.last_words;
    EXPECT_EQ(result.exit_code, c.code) << "last words " << c.last_words;
  }
}

// The quiet end, as the programs write it: no last words at all.
TEST(EndProgram, WithoutLastWordsPrintsNothing) {
  for (const int code : {zt::kExitOk, zt::kExitFailed, zt::kExitUsage}) {
    const auto result = zt::testing::in_child([code] {
      // Left without a line end, so that even a single added newline would fail the comparison.
      zt::say("open line");
      zt::end_program(code);
    });
    EXPECT_EQ(result.out, "open line");
    EXPECT_EQ(result.exit_code, code);
  }
}

TEST(EndProgram, RemovesTheTemporariesOnItsWayOut) {
  zt::testing::Scratch s;
  const std::string target = s.path("T.DIC").string();
  const auto result = zt::testing::in_child([&] {
    auto out = zt::OutputFile::create(target, zt::OutputFile::Mode::Replace);
    // A failed create leaves the child without its last words, so the output check below reports
    // it.
    if (!out) return;
    out->write("half a dictionary");
    // The file is neither finished nor put in place at this point, so T.DIC must not appear.
    zt::end_program(zt::kExitFailed, "Can not write T.DIC!");
  });
  EXPECT_EQ(result.exit_code, zt::kExitFailed);
  EXPECT_EQ(result.out, "Can not write T.DIC!");
  // An empty folder rules out a leftover under whatever name the temporary had.
  EXPECT_TRUE(std::filesystem::is_empty(s.dir()));
}

}  // namespace
