// The installer run as a script runs it: output not a terminal (plain lines),
// answers from a pipe, in a scratch folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e_expect.h"
#include "testing/run_program.h"

namespace {

using install::testing::adapter_name;
using install::testing::AdapterRow;
using install::testing::kEveryAdapter;
using install::testing::kSuccessPage;
using install::testing::kVgaSettings;
using install::testing::kWarning;
using install::testing::kWritePage;
using install::testing::plain_panel;
using zt::testing::RunOptions;
using zt::testing::Scratch;

// A null video still puts ZTV_VIDEO in the options, as an empty value, so the run takes the
// default adapter. The options are a copy, so the caller's own stay unchanged.
zt::testing::RunResult run_install(const Scratch& dir, const std::string& input,
                                   const char* video = nullptr, RunOptions options = {}) {
  options.env["ZTV_VIDEO"] = video ? video : "";  // empty: unset
  return zt::testing::run(zt::testing::program("install"), {}, input, dir.dir(), options);
}

// Supported and unsupported adapters share this beginning; the tests append either the pause line
// or the warning to it.
std::string video_page(const std::string& card) {
  return plain_panel() + "Checking video adaptor...\nVideo display card: " + card + "\n";
}

TEST(InstallPlain, AVgaWithoutASettingInstallsInThreePages) {
  Scratch dir;
  // One line per pause: the first passes the video page, the second the closing page.
  const auto r = run_install(dir, "\n\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            video_page("a VGA") + "Press any key to continue...\n" + kWritePage + kSuccessPage);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
  // The settings file is written under another name and renamed, so a leftover temporary would
  // show up as a second name here.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallPlain, EndOfInputAtThePausesGoesOn) {
  Scratch dir;
  RunOptions no_stdin;
  no_stdin.close_stdin = true;
  const auto r = run_install(dir, "", nullptr, no_stdin);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
}

// Started with every standard descriptor closed: the pauses meet end of
// input and go on, and nothing but the settings goes into the settings file.
TEST(InstallPlain, ClosedStandardDescriptorsAreNeverFiles) {
  // A newly opened file takes the lowest free descriptor. With 1 or 2 left closed, the settings
  // file could get that number and receive the page text as well.
  for (const bool close_stdin : {false, true}) {
    SCOPED_TRACE(close_stdin);
    Scratch dir;
    RunOptions closed;
    closed.close_stdin = close_stdin;
    closed.close_stdout = true;
    closed.close_stderr = true;
    const auto r = run_install(dir, close_stdin ? "" : "\n\n", nullptr, closed);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
  }
}

// Every row of the adapter table: its name, its verdict, its settings file.
class EveryAdapter : public ::testing::TestWithParam<AdapterRow> {};

// A supported adapter needs one run; an unsupported one needs two, one for each answer. Both runs
// use the same folder, which works because the refused run must leave no file behind.
TEST_P(EveryAdapter, NameVerdictAndSettingsFile) {
  const AdapterRow& row = GetParam();
  Scratch dir;
  const std::string page = video_page(row.name);
  const std::string expected_file = install::testing::settings_for(row.graphdvr, row.graphmod);
  if (row.supported) {
    const auto r = run_install(dir, "\n\n", row.setting);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, page + "Press any key to continue...\n" + kWritePage + kSuccessPage);
    EXPECT_EQ(dir.read("_ZTV.INI"), expected_file);
    return;
  }
  // Refused with "n": nothing written.
  auto r = run_install(dir, "n\n", row.setting);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, page + kWarning + "Installing aborted!\n");
  EXPECT_FALSE(dir.exists("_ZTV.INI"));
  // Accepted: straight to the settings file, with this adapter's numbers.
  r = run_install(dir, "y\n\n", row.setting);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, page + kWarning + kWritePage + kSuccessPage);
  EXPECT_EQ(dir.read("_ZTV.INI"), expected_file);
  // Driver 10 has two digits where the others have one, which makes its file one byte longer.
  EXPECT_EQ(expected_file.size(), std::string(row.graphdvr) == "10" ? 210u : 209u);
}

// Test names may hold only letters, digits and underscores, so "9,2" becomes Video9_2. The
// settings in the table must stay distinct, because duplicate names are rejected.
INSTANTIATE_TEST_SUITE_P(InstallPlain, EveryAdapter, ::testing::ValuesIn(kEveryAdapter),
                         [](const auto& test) { return adapter_name(test.param.setting); });

TEST(InstallPlain, ASettingThatNamesNoAdapterIsAFailedDetection) {
  // Drivers 0 and 11 lie just outside the range 1 to 10, and "9,10" has a mode of two digits. The
  // rest break the form: no comma, a trailing letter, a leading blank or no number.
  for (const char* setting : {"none", "0,0", "11,0", "9", "9,2x", "vga", " 9,2", "9,10"}) {
    Scratch dir;
    const auto r = run_install(dir, "\n\n", setting);
    EXPECT_EQ(r.exit_code, 1) << setting;
    EXPECT_EQ(r.out, plain_panel() +
                         "Checking video adaptor...\n"
                         "Error: Detecting video adapro! Installing aborted!\n")
        << setting;
    EXPECT_TRUE(dir.names().empty()) << setting;
  }
}

TEST(InstallPlain, AnswersToTheQuestion) {
  struct Case {
    std::string input;
    bool goes_on;
  };
  // Only a word that is exactly n or N stops the installation, so "no" goes on. In "  n  and more"
  // the word ends at the blank and the rest of the line is dropped. The cases that go on supply no
  // line for the closing pause, which then meets the end of input and passes.
  const Case cases[] = {
      {"N\n", false},
      {"  n  and more\n", false},
      {"\n\n \t\nn\n", false},
      {"no\n", true},
      {"x\n", true},
      {"Y\n", true},
      {std::string(200, 'n') + "\n", true},  // cut to 79 characters: not "n"
  };
  for (const auto& c : cases) {
    Scratch dir;
    const auto r = run_install(dir, c.input, "7,0");
    EXPECT_EQ(r.exit_code, c.goes_on ? 0 : 1) << c.input;
    EXPECT_EQ(dir.exists("_ZTV.INI"), c.goes_on) << c.input;
    // The exit code alone would not tell a No from another failure, so the end of the output is
    // checked too.
    const bool aborted = r.out.ends_with(kWarning + "Installing aborted!\n");
    EXPECT_EQ(aborted, !c.goes_on) << c.input;
  }
}

// Unlike a pause, the question does not go on at the end of input: with no word to read, the run
// ends as after a No. The second input holds only separators, which are skipped until the input
// runs out. The older settings file must survive untouched.
TEST(InstallPlain, EndOfInputAtTheQuestionAbortsTheInstallation) {
  for (const char* input : {"", "\n  \n"}) {
    Scratch dir;
    dir.write("_ZTV.INI", "old settings\r\n");
    const auto r = run_install(dir, input, "1,0");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.ends_with(kWarning + "Installing aborted!\n")) << r.out;
    EXPECT_EQ(dir.read("_ZTV.INI"), "old settings\r\n");
  }
}

TEST(InstallPlain, AnOlderLongerFileIsReplacedWholeAndTwoRunsAgree) {
  Scratch dir;
  // The old file is far longer than the 209 bytes that replace it, so writing over it in place
  // without truncation would leave its tail behind.
  dir.write("_ZTV.INI", std::string(4000, 'o') + "\r\n[END]\r\n");
  // ASSERT stops the test at a failed run, before an old file could be compared as if it were new.
  // Setting 6,1 is recorded as mode 0.
  ASSERT_EQ(run_install(dir, "\n\n", "6,1").exit_code, 0);
  const auto first = dir.read("_ZTV.INI");
  ASSERT_EQ(run_install(dir, "\n\n", "6,1").exit_code, 0);
  EXPECT_EQ(first, install::testing::settings_for("6", "0"));
  EXPECT_EQ(dir.read("_ZTV.INI"), first);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallPlain, ArgumentsAreIgnored) {
  Scratch dir;
  RunOptions options;
  options.env["ZTV_VIDEO"] = "";
  // run_install passes no arguments, so the program is started directly and ZTV_VIDEO is set here.
  // With a second argument beside it, --help is expected to leave the installation running as
  // usual.
  const auto r = zt::testing::run(zt::testing::program("install"), {"--help", "%s%n"}, "\n\n",
                                  dir.dir(), options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
}

}  // namespace
