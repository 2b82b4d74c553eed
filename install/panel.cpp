/*
 * Draws the installer's pages through three windows laid over one screen. SetScreen repaints the
 * shadow and the panel with its title and help lines, and leaves the cursor attribute at white on
 * blue for the messages that say_at adds afterwards. delay and soundf hold the program while a
 * page stays up.
 */
#include "panel.h"

#include <time.h>

#include <cerrno>
#include <string>

#include "banner.h"
#include "install_help.h"

namespace install {
namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kPanelText = 0x1F;  // bright white on blue
constexpr unsigned char kHorizontalLine = 196;
constexpr int kRuleFirst = 2;
constexpr int kRuleLast = 42;  // 41 line characters
constexpr std::string_view kHelpIndent = "                                                 ";  // 49

// The maker's name is the one of the suite's notice.
constexpr std::string_view kNoticePrefix = "Copyright (C) ";
constexpr std::string_view kMakerName = zt::kMakerNotice.substr(kNoticePrefix.size());
static_assert(zt::kMakerNotice.starts_with(kNoticePrefix));
static_assert(kHelpIndent.size() == 49);

}  // namespace

std::string_view panel_title() {
  static const std::string title = "Installing ZTV Shareware Version " + std::string(kVersion) +
                                   "           * " + std::string(kMakerName) + " *";
  return title;
}

Panel::Panel(Screen& s) : screen(s), allwin(s), mywinb(s), mywin(s) {
  // Both rectangles are 71 by 16 cells. The shadow lies two columns right and one row lower, so
  // SetScreen paints it first and the panel then covers all but its edge.
  mywinb.window(6, 5, 76, 20);
  mywin.window(4, 4, 74, 19);
  allwin.window(1, 1, 80, 25);
}

void clear_screen(Panel& panel) {
  panel.allwin.setbk(kBlack);
  panel.allwin.clrscr();
}

void SetScreen(Panel& panel) {
  panel.mywinb.setbk(kLightGrey);
  panel.mywinb.clrscr();
  panel.mywin.setbk(kBlue);
  panel.mywin.clrscr();
  panel.mywin.setattr(kPanelText);
  ConWindow& w = panel.mywin;
  w.setxy(2, 2);
  w.write(panel_title()).endl();
  w.setxy(2, 3);
  w.write(kHelpIndent).write("For help call/fax:").endl();
  w.setxy(2, 4);
  w.write(kHelpIndent).write(kMakerPhone).endl();
  // The rule shares row 3 with the help line, whose 49 leading blanks would erase it if written
  // later.
  for (int column = kRuleFirst; column <= kRuleLast; ++column) {
    w.setxy(column, 3);
    w.put(kHorizontalLine);
  }
  w.endl();
}

void say_at(Panel& panel, int row, std::string_view text) {
  panel.mywin.setxy(2, row);
  panel.mywin.write(text).endl();
}

void delay(int milliseconds) {
  // The nanosecond part must stay below one second, hence the split: 200 ms gives 0 s and
  // 200000000 ns. After a signal, left holds the unslept rest.
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void soundf(Screen& screen, int frequency, int milliseconds) {
  (void)frequency;  // a terminal bell has the terminal's own pitch
  screen.bell();
  delay(milliseconds);
}

}  // namespace install
