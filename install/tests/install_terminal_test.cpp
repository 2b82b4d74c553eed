// The installer in a real terminal of 80 by 25 (tmux): the panel's cells and
// colours, every page, the break message, and what stays on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "e2e_expect.h"
#include "testing/run_program.h"
#include "tmux_screen.h"

namespace {

using install::testing::adapter_name;
using install::testing::AdapterRow;
using install::testing::kEveryAdapter;
using install::testing::TermScreen;
using install::testing::TmuxRun;
using zt::testing::Scratch;

// ANSI colours as the terminal shows them.
constexpr int kBlack = 0;
constexpr int kBlue = 4;
constexpr int kLightGrey = 7;
// The bright colours are the first eight plus 8, so bright white is 7 + 8.
constexpr int kBrightWhite = 15;

// An empty video leaves ZTV_VIDEO unset, for which the installer assumes a VGA in mode 2. LC_ALL
// overrides the other locale variables, so the language of the test machine has no influence.
std::map<std::string, std::string> env_for(const std::string& video,
                                           const std::string& lang = "C.UTF-8") {
  std::map<std::string, std::string> env = {{"LANG", lang}, {"LC_ALL", lang}};
  if (!video.empty()) env["ZTV_VIDEO"] = video;
  return env;
}

std::string read_file(const Scratch& dir, const char* name) {
  return dir.read(name).value_or("<missing>");
}

// The empty panel: title, help lines, rule, colours and the shadow.
void expect_panel(const TermScreen& s) {
  EXPECT_EQ(s.text(5, 5, 67),
            "Installing ZTV Shareware Version 3.X           * Quillon Software *");
  for (int c = 5; c <= 71; ++c) {
    // at() takes the column first, while text() takes the row first. The 67 characters of the
    // title fill columns 5 to 71.
    EXPECT_EQ(s.at(c, 5).fg, kBrightWhite) << c;
    EXPECT_EQ(s.at(c, 5).bg, kBlue) << c;
  }
  std::string rule;
  // These three bytes are one character, U+2500 in UTF-8, so the rule is 41 cells wide but 123
  // bytes long.
  for (int i = 0; i < 41; ++i) rule += "\xe2\x94\x80";
  EXPECT_EQ(s.text(6, 5, 41), rule);
  // The rule fills columns 5 to 45 and these eight blanks 46 to 53, so the help text starts at
  // column 54.
  EXPECT_EQ(s.text(6, 46, 8), std::string(8, ' '));
  EXPECT_EQ(s.text(6, 54, 18), "For help call/fax:");
  // size() counts bytes and text() counts cells, so the two agree as long as the number is plain
  // ASCII.
  EXPECT_EQ(s.text(7, 54, static_cast<int>(install::kMakerPhone.size())), install::kMakerPhone);
  // The panel: columns 4 to 74, rows 4 to 19, blue.
  for (int r = 4; r <= 19; ++r) {
    // Both edges and one column in the middle stand for the whole row.
    for (int c : {4, 40, 74}) EXPECT_EQ(s.at(c, r).bg, kBlue) << c << "," << r;
  }
  // The shadow: two columns to the right, one row below, light grey.
  for (int r = 5; r <= 20; ++r) {
    // The panel ends at column 74 and starts at row 4, so the shadow beside it takes columns 75
    // and 76 and starts at row 5.
    EXPECT_EQ(s.at(75, r).bg, kLightGrey) << r;
    EXPECT_EQ(s.at(76, r).bg, kLightGrey) << r;
  }
  // Shifted like the side: columns 4 + 2 = 6 to 74 + 2 = 76, in row 19 + 1 = 20.
  for (int c = 6; c <= 76; ++c) EXPECT_EQ(s.at(c, 20).bg, kLightGrey) << c;
  // Around them the screen is black.
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{
           {1, 1}, {80, 1}, {3, 10}, {75, 4}, {77, 12}, {5, 20}, {6, 21}, {1, 25}, {80, 25}}) {
    // Several of these points lie right at an edge: (75,4) is above the start of the side shadow,
    // (5,20) left of the lower one, (77,12) and (6,21) just outside it. A shadow shifted or
    // widened by one cell therefore shows up here.
    EXPECT_EQ(s.at(c, r).bg, kBlack) << c << "," << r;
    EXPECT_EQ(s.at(c, r).ch, " ") << c << "," << r;
  }
}

TEST(InstallTerminal, ASupportedAdapterWalksEveryPage) {
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for(""));
  TermScreen s;
  // The wait also fills s, so the checks below look at the same screen in which the prompt was
  // found.
  ASSERT_TRUE(tmux.wait_for_text(12, 5, "Press any key to continue...", s)) << s.all();
  expect_panel(s);
  EXPECT_EQ(s.text(8, 5, 25), "Checking video adaptor...");
  EXPECT_EQ(s.text(9, 5, 25), "Video display card: a VGA");
  EXPECT_EQ(s.at(5, 9).fg, kBrightWhite);
  EXPECT_EQ(s.at(5, 9).bg, kBlue);
  for (int r : {10, 11, 13}) EXPECT_EQ(s.text(r, 5, 60), std::string(60, ' ')) << r;
  // The file may only appear after the key press, so a user who breaks off here has lost nothing.
  EXPECT_FALSE(dir.exists("_ZTV.INI"));

  tmux.keys({"Enter"});
  // This page stays up for about a second before more text is added, so it has to be caught while
  // polling.
  ASSERT_TRUE(tmux.wait_for_text(9, 5, "Write ZTV.INI ...", s, 3000)) << s.all();
  expect_panel(s);
  EXPECT_EQ(s.text(8, 5, 25), std::string(25, ' '));  // a fresh panel

  ASSERT_TRUE(tmux.wait_for_text(11, 5, "Press any key to exit then type ZTV to run...", s))
      << s.all();
  expect_panel(s);
  EXPECT_EQ(s.text(8, 5, 38), "ZTV has been installed in your system!");
  // Checked before the last key press: the file is already complete when the success message is on
  // the screen.
  EXPECT_EQ(read_file(dir, "_ZTV.INI"), install::testing::kVgaSettings);

  tmux.keys({"F5"});  // an extended key is a key like any other
  EXPECT_EQ(tmux.wait_exit(), 0);
  s = tmux.capture();
  // The whole screen cleared to black.
  for (int r = 1; r <= 25; ++r) {
    // line() removes trailing blanks, so an empty string means that the whole row is blank.
    EXPECT_EQ(s.line(r), "") << r;
    for (int c : {1, 40, 80}) EXPECT_EQ(s.at(c, r).bg, kBlack) << c << "," << r;
  }
  // The two files hold the terminal's settings from before and after the program. Equal contents
  // mean that it gave back the modes it had changed.
  EXPECT_EQ(read_file(dir, "stty.after"), read_file(dir, "stty.before"));
}

// Ctrl-C at a pause is the break request: the break message, the terminal
// given back, exit code 130, and nothing written after it.
TEST(InstallTerminal, CtrlCAtAPauseIsTheBreakRequest) {
  for (const bool at_the_last : {false, true}) {
    SCOPED_TRACE(at_the_last ? "the last pause" : "the first pause");
    Scratch dir;
    dir.write("_ZTV.INI", "old\r\n");
    // Adapter 6 is supported, so there are two pauses, and each round of the loop breaks at one of
    // them.
    TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("6,1"));
    TermScreen s;
    ASSERT_TRUE(tmux.wait_for_text(12, 5, "Press any key to continue...", s)) << s.all();
    EXPECT_EQ(s.text(9, 5, 31), "Video display card: an IBM 8514");
    if (at_the_last) {
      tmux.keys({"x"});
      ASSERT_TRUE(tmux.wait_for_text(11, 5, "Press any key to exit then type ZTV to run...", s))
          << s.all();
    }
    tmux.keys({"C-c"});
    // 130 is 128 plus the number of SIGINT, 2, the usual code for a program ended by Ctrl-C.
    EXPECT_EQ(tmux.wait_exit(), 130);
    s = tmux.capture();
    EXPECT_EQ(s.text(24, 1, 42), "Control-Break pressed! Aborting program...");
    // At the first pause the old file is untouched, at the last it has been replaced. The setting
    // names mode 1 but the file holds mode 0, so the mode is not simply copied for this adapter.
    EXPECT_EQ(read_file(dir, "_ZTV.INI"),
              at_the_last ? install::testing::settings_for("6", "0") : "old\r\n");
    EXPECT_EQ(read_file(dir, "stty.after"), read_file(dir, "stty.before"));
  }
}

TEST(InstallTerminal, AnUnsupportedAdapterAsksAndNAborts) {
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("7,0"));
  TermScreen s;
  ASSERT_TRUE(tmux.wait_for_text(13, 5, "Do you want to continue installation(Y/N)?", s))
      << s.all();
  expect_panel(s);
  EXPECT_EQ(s.text(9, 5, 41), "Video display card: a Hercules monochrome");
  EXPECT_EQ(s.text(11, 5, 60), "ZTV can run only on VGA, color EGA(640x350) or IBM8514 video");
  EXPECT_EQ(s.text(12, 5, 60), "and monitors only. Your video card is not compatible to ZTV!");
  // Four blanks before column 5 and 60 characters of text make 64, so nothing else stands in the
  // row.
  EXPECT_EQ(s.line(12).size(), 64u);
  tmux.keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for_text(14, 5, "Installing aborted!", s)) << s.all();
  EXPECT_EQ(tmux.wait_exit(), 1);
  s = tmux.capture();
  // The screen stays as it was: the panel, the typed answer after the question.
  expect_panel(s);
  // The question is 42 characters long, so the echoed answer is the 43rd, in column 47.
  EXPECT_EQ(s.text(13, 5, 43), "Do you want to continue installation(Y/N)?n");
  EXPECT_EQ(s.text(14, 5, 19), "Installing aborted!");
  EXPECT_FALSE(dir.exists("_ZTV.INI"));
  EXPECT_EQ(read_file(dir, "stty.after"), read_file(dir, "stty.before"));
}

TEST(InstallTerminal, AnAcceptedUnsupportedAdapterGoesStraightToTheSettingsFile) {
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("10,0"));
  TermScreen s;
  ASSERT_TRUE(tmux.wait_for_text(13, 5, "Do you want to continue installation(Y/N)?", s))
      << s.all();
  EXPECT_EQ(s.text(9, 5, 34), "Video display card: an IBM 3270 PC");
  // After a yes there is no pause to get past: no further key is sent before the next page is
  // awaited.
  tmux.keys({"Y", "Enter"});
  ASSERT_TRUE(tmux.wait_for_text(9, 5, "Write ZTV.INI ...", s, 3000)) << s.all();
  ASSERT_TRUE(tmux.wait_for_text(11, 5, "Press any key to exit then type ZTV to run...", s))
      << s.all();
  tmux.keys({"q"});
  EXPECT_EQ(tmux.wait_exit(), 0);
  EXPECT_EQ(read_file(dir, "_ZTV.INI"), install::testing::settings_for("10", "0"));
}

TEST(InstallTerminal, CtrlCAtTheQuestionIsTheBreakRequest) {
  Scratch dir;
  dir.write("_ZTV.INI", "old\r\n");
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("1,0"));
  TermScreen s;
  ASSERT_TRUE(tmux.wait_for_text(13, 5, "Do you want to continue installation(Y/N)?", s))
      << s.all();
  tmux.keys({"C-c"});
  EXPECT_EQ(tmux.wait_exit(), 130);
  s = tmux.capture();
  EXPECT_EQ(s.text(24, 1, 42), "Control-Break pressed! Aborting program...");
  // -1 is what a cell without a colour of its own gives, so the panel's colours were reset before
  // the message was written.
  EXPECT_EQ(s.at(1, 24).bg, -1);  // the terminal's own colours
  EXPECT_EQ(s.at(1, 24).fg, -1);
  expect_panel(s);
  EXPECT_EQ(read_file(dir, "_ZTV.INI"), "old\r\n");
  EXPECT_EQ(read_file(dir, "stty.after"), read_file(dir, "stty.before"));
}

TEST(InstallTerminal, AFailedDetectionLeavesThePanel) {
  Scratch dir;
  // "none" is not of the form DRIVER,MODE, so no adapter is detected and the program ends without
  // waiting for a key.
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("none"));
  EXPECT_EQ(tmux.wait_exit(), 1);
  const TermScreen s = tmux.capture();
  expect_panel(s);
  EXPECT_EQ(s.text(8, 5, 25), "Checking video adaptor...");
  // From column 4, 71 cells reach column 74, so the full width of the panel is checked for stray
  // text.
  for (int r = 9; r <= 12; ++r) EXPECT_EQ(s.text(r, 4, 71), std::string(71, ' ')) << r;
  EXPECT_EQ(s.text(13, 5, 50), "Error: Detecting video adapro! Installing aborted!");
  EXPECT_TRUE(dir.names().size() == 4);  // rc, stty.before, stty.after, the socket
  EXPECT_FALSE(dir.exists("_ZTV.INI"));
}

TEST(InstallTerminal, AFileThatCannotBeWrittenLeavesThePanel) {
  Scratch dir;
  // The folder takes the file's name, so the first page runs as usual and the fault appears only
  // when the file is written.
  std::filesystem::create_directory(dir.path("_ZTV.INI"));
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("9,1"));
  TermScreen s;
  ASSERT_TRUE(tmux.wait_for_text(12, 5, "Press any key to continue...", s)) << s.all();
  tmux.keys({"Enter"});
  // The program ends right after the error, without the closing pause, so no second key is sent.
  EXPECT_EQ(tmux.wait_exit(), 1);
  s = tmux.capture();
  expect_panel(s);
  EXPECT_EQ(s.text(9, 5, 17), "Write ZTV.INI ...");
  EXPECT_EQ(s.text(10, 5, 40), "File writing error! Installatin aborted!");
}

TEST(InstallTerminal, WithoutUtf8TheRuleIsStillALine) {
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for("", "C"));
  TermScreen s;
  ASSERT_TRUE(tmux.wait_for_text(12, 5, "Press any key to continue...", s)) << s.all();
  // expect_panel looks for the same U+2500 cells as before, so replacing them with ASCII dashes in
  // the C locale would fail.
  expect_panel(s);
}

TEST(InstallTerminal, ASmallTerminalGetsAMessageAndNoPanel) {
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for(""), 60, 20);
  EXPECT_EQ(tmux.wait_exit(), 1);
  const TermScreen s = tmux.capture();
  std::string joined;  // the terminal wraps the message at its 60 columns
  // text() keeps trailing blanks, so a space that falls on the wrap is preserved. line() would
  // drop it and all() would put a line break there, and the message would not be found in either.
  for (int r = 1; r <= 20; ++r) joined += s.text(r, 1, 60);
  EXPECT_NE(joined.find("install: this terminal is 60 columns by 20 rows; the installer needs at "
                        "least 80 by 25."),
            std::string::npos)
      << s.all();
  // The size has to be checked before anything is drawn, or parts of the title would be on the
  // screen.
  EXPECT_EQ(s.all().find("Installing ZTV"), std::string::npos);
  EXPECT_FALSE(dir.exists("_ZTV.INI"));
}

// Every adapter on the terminal: its name on panel row 6, then the pause or
// the question, and the settings file.
class EveryAdapterOnATerminal : public ::testing::TestWithParam<AdapterRow> {};

TEST_P(EveryAdapterOnATerminal, NamePageAndSettingsFile) {
  const auto& row = GetParam();
  Scratch dir;
  TmuxRun tmux(dir.dir(), zt::testing::program("install"), env_for(row.setting));
  TermScreen s;
  const std::string card = std::string("Video display card: ") + row.name;
  if (row.supported) {
    ASSERT_TRUE(tmux.wait_for_text(12, 5, "Press any key to continue...", s)) << s.all();
    // The whole row is compared, so extra characters after the name fail too, for example the rest
    // of a longer name.
    EXPECT_EQ(s.line(9), "    " + card);
    // Row 13 is where the question would stand, so a supported adapter must leave it blank.
    EXPECT_EQ(s.text(13, 5, 20), std::string(20, ' '));
    tmux.keys({"Space"});
  } else {
    ASSERT_TRUE(tmux.wait_for_text(13, 5, "Do you want to continue installation(Y/N)?", s))
        << s.all();
    EXPECT_EQ(s.line(9), "    " + card);
    EXPECT_EQ(s.text(12, 5, 28), "and monitors only. Your vide");
    EXPECT_EQ(s.text(10, 5, 10), std::string(10, ' '));
    // A whole word is accepted as well as the single letter used in the tests above.
    tmux.keys({"yes", "Enter"});
  }
  ASSERT_TRUE(tmux.wait_for_text(11, 5, "Press any key to exit then type ZTV to run...", s))
      << s.all();
  tmux.keys({"Up"});
  EXPECT_EQ(tmux.wait_exit(), 0);
  // The expected values come from their own columns of the table and not from the setting, because
  // the two can differ, as with 6,1 above.
  EXPECT_EQ(read_file(dir, "_ZTV.INI"), install::testing::settings_for(row.graphdvr, row.graphmod));
}

// GoogleTest allows only letters, digits and underscores in these names, so a setting such as
// "9,2" cannot be used as it is and goes through adapter_name.
INSTANTIATE_TEST_SUITE_P(InstallTerminal, EveryAdapterOnATerminal,
                         ::testing::ValuesIn(kEveryAdapter),
                         [](const auto& test) { return adapter_name(test.param.setting); });

}  // namespace
