/*
 * Checks the installer's text output at two levels: the cells a Screen holds after drawing, and
 * the bytes it hands to its sink. Each window or panel test builds a Captured, then a Screen on
 * its sink, then a Panel or ConWindow on that Screen. Drawing changes the cells at once, while
 * bytes reach the sink at line ends and flushes. The last two tests check the colour and character
 * tables without a screen.
 */
#include "console_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel.h"

namespace {

using install::Attr;
using install::Charset;
using install::ConWindow;
using install::OutputMode;
using install::Screen;

constexpr Attr kPanelText{15, 1};
constexpr Attr kShadow{install::kConsoleColour, 7};
constexpr Attr kBlackScreen{install::kConsoleColour, 0};

// Collects what a Screen sends out and counts the calls. The sink keeps a pointer to this object,
// so a Captured has to be declared before the Screen that uses it and outlive it.
struct Captured {
  std::string bytes;
  int flushes = 0;
  Screen::Sink sink() {
    return [this](std::string_view out) {
      bytes += out;
      ++flushes;
    };
  }
};

// Reads columns first to last, both included and counted from 1. Note that cell takes the column
// before the row, the reverse of this function.
std::string row_text(const Screen& s, int row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(s.cell(c, row).ch);
  return text;
}

TEST(Panel, CellsOfAnEmptyPanel) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  install::Panel panel(screen);
  install::clear_screen(panel);
  install::SetScreen(panel);

  // Title from screen column 5 on row 5 (panel 2, 2), bright white on blue.
  const std::string title(install::panel_title());
  ASSERT_EQ(title, "Installing ZTV Shareware Version 3.X           * Quillon Software *");
  EXPECT_EQ(row_text(screen, 5, 5, 71), title);
  EXPECT_EQ(screen.cell(5, 5).attr, kPanelText);
  // Panel row 3: 41 line characters in panel columns 2..42, blanks to 50,
  // then the help text from column 51.
  for (int c = 5; c <= 45; ++c) EXPECT_EQ(screen.cell(c, 6).ch, 196) << c;
  EXPECT_EQ(screen.cell(4, 6).ch, ' ');
  // A screen column is the panel column plus 3, so panel columns 43 to 50 are 46 to 53 here.
  EXPECT_EQ(row_text(screen, 6, 46, 53), std::string(8, ' '));
  EXPECT_EQ(row_text(screen, 6, 54, 71), "For help call/fax:");
  EXPECT_EQ(row_text(screen, 7, 54, 53 + static_cast<int>(install::kMakerPhone.size())),
            install::kMakerPhone);
  // The panel's blank cells are blue, keeping the console's foreground.
  EXPECT_EQ(screen.cell(4, 4).attr, (Attr{install::kConsoleColour, 1}));
  EXPECT_EQ(screen.cell(74, 19).attr, (Attr{install::kConsoleColour, 1}));
  // The shadow shows two columns to the right and one row below.
  for (int r = 5; r <= 20; ++r) {
    EXPECT_EQ(screen.cell(75, r).attr, kShadow) << r;
    EXPECT_EQ(screen.cell(76, r).attr, kShadow) << r;
  }
  // The bottom shadow starts two columns right of the panel's left edge: the panel begins at
  // column 4, the shadow at 6, and column 5 of row 20 stays black.
  for (int c = 6; c <= 76; ++c) EXPECT_EQ(screen.cell(c, 20).attr, kShadow) << c;
  // The rest of the screen is black.
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{
           {1, 1}, {75, 4}, {77, 5}, {5, 20}, {4, 21}, {80, 25}, {3, 10}}) {
    EXPECT_EQ(screen.cell(c, r).attr, kBlackScreen) << c << "," << r;
  }
}

TEST(Panel, TerminalBytesPlaceAndColourTheTitle) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  install::Panel panel(screen);
  install::SetScreen(panel);
  // The cursor sequence names the row before the column. 97 is bright white text and 44 a blue
  // background, the ANSI form of kPanelText.
  const std::string expect_title =
      "\x1b[5;5H\x1b[0;97;44m" + std::string(install::panel_title()).substr(0, 10);
  EXPECT_NE(out.bytes.find(expect_title), std::string::npos);
  // The rule's cells follow one another: one cursor move for all 41.
  std::string rule;
  for (int i = 0; i < 41; ++i) rule += "\xe2\x94\x80";
  EXPECT_NE(out.bytes.find("\x1b[6;5H" + rule), std::string::npos);
  EXPECT_EQ(out.bytes.find('\n'), std::string::npos);  // cursor moves only
}

TEST(Panel, WithoutUtf8TheRuleUsesTheLineDrawingSet) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::DecGraphics, out.sink());
  install::Panel panel(screen);
  install::SetScreen(panel);
  install::say_at(panel, 5, "Checking");
  // ESC ( 0 selects the DEC line drawing set, in which q is a horizontal line. The escape right
  // after the 41st q shows that the rule ends there.
  EXPECT_NE(out.bytes.find("\x1b[6;5H\x1b(0" + std::string(41, 'q') + "\x1b["), std::string::npos);
  EXPECT_EQ(out.bytes.find("\xe2\x94\x80"), std::string::npos);
  // The next text goes back to the ordinary set.
  EXPECT_NE(out.bytes.find("\x1b(BChecking"), std::string::npos);
}

TEST(Panel, PlainModePrintsEveryTextAsALine) {
  Captured out;
  Screen screen(OutputMode::Plain, Charset::Utf8, out.sink());
  install::Panel panel(screen);
  install::clear_screen(panel);
  install::SetScreen(panel);
  install::say_at(panel, 5, "Checking video adaptor...");
  std::string rule;
  for (int i = 0; i < 41; ++i) rule += "\xe2\x94\x80";
  // Plain lines drop the panel's left margin: text at panel column 2 gets no indent, so the help
  // text at column 51 gets 51 - 2 = 49 blanks.
  const std::string indent(49, ' ');
  EXPECT_EQ(out.bytes, std::string(install::panel_title()) + "\n" + indent +
                           "For help call/fax:\n" + indent + std::string(install::kMakerPhone) +
                           "\n" + rule + "\nChecking video adaptor...\n");
  EXPECT_EQ(out.bytes.find('\x1b'), std::string::npos);
}

TEST(ConWindow, OutputReachesTheScreenAtLineEndsAndFlushes) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  ConWindow w(screen);
  w.window(10, 10, 30, 12);
  w.write("no line end yet");
  // Neither placing the window nor writing part of a line calls the sink.
  EXPECT_EQ(out.flushes, 0);
  w.endl();
  EXPECT_EQ(out.flushes, 1);
  EXPECT_NE(out.bytes.find("no line end yet"), std::string::npos);
  w.write("question?");
  // A question has no line end after it, so it needs an explicit flush to be seen before the
  // answer is read.
  w.flush();
  EXPECT_EQ(out.flushes, 2);
}

TEST(ConWindow, EachWindowKeepsItsOwnCursorAndAttribute) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  ConWindow a(screen), b(screen);
  a.window(1, 1, 20, 5);
  // The low four bits are the text colour and the high ones the background: 0x1F gives 15 on 1,
  // and 0x70 gives 0 on 7.
  a.setattr(0x1F);
  b.window(41, 10, 60, 12);
  b.setattr(0x70);
  a.write("ab");
  b.write("XY");
  // The c lands in column 3 of the first window although the other window wrote in between.
  a.write("c");
  EXPECT_EQ(row_text(screen, 1, 1, 3), "abc");
  EXPECT_EQ(screen.cell(3, 1).attr, (Attr{15, 1}));
  EXPECT_EQ(row_text(screen, 10, 41, 42), "XY");
  EXPECT_EQ(screen.cell(42, 10).attr, (Attr{0, 7}));
  // setbk changes only the background half.
  a.setbk(4);
  EXPECT_EQ(a.attr(), (Attr{15, 4}));
}

TEST(ConWindow, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  ConWindow w(screen);
  w.window(1, 1, 4, 2);
  w.write("abcdef");  // wraps after four
  EXPECT_EQ(row_text(screen, 1, 1, 4), "abcd");
  EXPECT_EQ(row_text(screen, 2, 1, 2), "ef");
  w.endl();  // at the bottom: the window scrolls up
  EXPECT_EQ(row_text(screen, 1, 1, 4), "ef  ");
  EXPECT_EQ(row_text(screen, 2, 1, 4), "    ");
  EXPECT_EQ(w.y(), 2);
  EXPECT_EQ(screen.cell(5, 1).ch, ' ');  // nothing outside the rectangle
  // A full line followed by a line end gives no empty line between.
  w.write("wxyz").endl().write("q");
  EXPECT_EQ(row_text(screen, 1, 1, 4), "wxyz");
  EXPECT_EQ(row_text(screen, 2, 1, 1), "q");
}

TEST(ConWindow, PositionsAreClampedToTheRectangle) {
  Captured out;
  Screen screen(OutputMode::Terminal, Charset::Utf8, out.sink());
  ConWindow w(screen);
  w.window(70, 24, 90, 30);  // the screen ends at 80 by 25
  // Columns 70 to 80 leave 80 - 70 + 1 = 11, and rows 24 to 25 leave 2.
  EXPECT_EQ(w.width(), 11);
  EXPECT_EQ(w.height(), 2);
  w.setxy(50, 50);
  EXPECT_EQ(w.x(), 11);
  EXPECT_EQ(w.y(), 2);
  // Window position 11, 2 is screen column 70 + 11 - 1 = 80 and row 24 + 2 - 1 = 25.
  w.write("z");
  EXPECT_EQ(screen.cell(80, 25).ch, 'z');
}

TEST(Colours, PcColoursMapToAnsiColours) {
  struct Case {
    int pc, ansi;
  };
  // The PC numbers have blue in bit 0 and red in bit 2, the ANSI numbers the other way round;
  // green and the bright bit keep their places. So 3 (blue and green) becomes 6, and 9 (bright
  // blue) becomes 8 + 4 = 12.
  const Case cases[] = {{0, 0}, {1, 4},  {2, 2},   {3, 6},   {4, 1},  {5, 5},   {6, 3},  {7, 7},
                        {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {14, 11}, {15, 15}};
  for (const auto& c : cases) EXPECT_EQ(install::ansi_colour(c.pc), c.ansi) << c.pc;
}

TEST(Cp437, CharactersBecomeTheirUnicodeForms) {
  struct Case {
    unsigned char ch;
    const char* utf8;
  };
  const Case cases[] = {{'A', "A"},
                        {' ', " "},
                        {196, "\xe2\x94\x80"},
                        {179, "\xe2\x94\x82"},
                        {219, "\xe2\x96\x88"},
                        {128, "\xc3\x87"},
                        {225, "\xc3\x9f"},
                        {255, "\xc2\xa0"},
                        {7, "?"}};
  // The int cast makes a failure show the character's number rather than a raw byte.
  for (const auto& c : cases) EXPECT_EQ(install::cp437_to_utf8(c.ch), c.utf8) << int(c.ch);
}

}  // namespace
