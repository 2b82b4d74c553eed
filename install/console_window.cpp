/*
 * Characters written to a window pass from ConWindow::put to a cell of the Screen, which stores
 * the cell and then turns it into output. In Terminal mode the Screen remembers the cursor,
 * colours and character set it last selected and sends a sequence when one of them has to change;
 * in Plain mode it gathers characters into one pending line. Output collects in out_ until a flush
 * hands it to the sink. Windows share the Screen they are given, so where they overlap the later
 * drawing replaces the cells of the earlier one.
 */
#include "console_window.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace install {
namespace {

// Unicode code points of code page 437's characters 128 to 255.
constexpr std::uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The single-line box characters in the VT100 line-drawing set.
char dec_graphic(unsigned char ch) {
  // Zero means the set has no match here, as for the double-line and block characters; emit_char
  // then shows a question mark.
  switch (ch) {
    case 196:
      return 'q';
    case 179:
      return 'x';
    case 218:
      return 'l';
    case 191:
      return 'k';
    case 192:
      return 'm';
    case 217:
      return 'j';
    case 197:
      return 'n';
    case 195:
      return 't';
    case 180:
      return 'u';
    case 193:
      return 'v';
    case 194:
      return 'w';
    default:
      return 0;
  }
}

// Three bytes are enough because the table's values all fit in 16 bits. For example, 0x2500
// becomes E2 94 80.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The sequence takes the row before the column, the reverse of the parameters.
std::string csi_position(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

// 0x1F gives foreground 15 and background 1.
Attr attr_of_byte(int attribute) {
  return Attr{attribute & 0x0F, (attribute >> 4) & 0x0F};
}

int ansi_colour(int pc_colour) {
  // The PC counts blue, green, red from the low bit; ANSI red, green, blue.
  const int base = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  // Bit 3, the brightness, has the same place in both orders: PC 1 becomes 4, and PC 9 becomes 12.
  return base | (pc_colour & 8);
}

std::string cp437_to_utf8(unsigned char ch) {
  std::string out;
  if (ch >= 0x80) {
    append_utf8(out, kUpperHalf[ch - 0x80]);
  } else if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
  } else {
    out += '?';  // the installer writes no control characters as text
  }
  return out;
}

Screen::Screen(OutputMode mode, Charset charset, Sink sink)
    : mode_(mode), charset_(charset), sink_(std::move(sink)) {}

// The sequence starts with a reset, so a half left at kConsoleColour falls back to the terminal's
// own colour. Attribute 0x1F gives "\x1b[0;97;44m".
void Screen::emit_attr(Attr attr) {
  if (attr_known_ && attr == term_attr_) return;
  std::string sgr = "\x1b[0";
  if (attr.fg != kConsoleColour) {
    const int c = ansi_colour(attr.fg);
    sgr += ";" + std::to_string(c < 8 ? 30 + c : 90 + c - 8);
  }
  if (attr.bg != kConsoleColour) {
    const int c = ansi_colour(attr.bg);
    sgr += ";" + std::to_string(c < 8 ? 40 + c : 100 + c - 8);
  }
  out_ += sgr + "m";
  term_attr_ = attr;
  attr_known_ = true;
}

void Screen::emit_char(unsigned char ch) {
  if (charset_ == Charset::Utf8 || ch < 0x80) {
    // While the line-drawing set is selected, a letter such as q would show as a line, so ASCII
    // has to be selected again first.
    if (graphics_set_ && ch < 0x80) {
      out_ += "\x1b(B";
      graphics_set_ = false;
    }
    out_ += cp437_to_utf8(ch);
    return;
  }
  const char graphic = dec_graphic(ch);
  if (graphic == 0) {
    // This recurses once at most, since '?' is below 0x80, and that call also leaves the
    // line-drawing set if it is selected.
    emit_char('?');
    return;
  }
  if (!graphics_set_) {
    out_ += "\x1b(0";
    graphics_set_ = true;
  }
  out_ += graphic;
}

void Screen::paint(int column, int row, Cell cell) {
  // Cells outside the screen are dropped here because index() does no range check.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cells_[index(column, row)] = cell;
  if (mode_ != OutputMode::Terminal) return;
  // Neighbouring cells in a row need no cursor move. An unknown position is stored as 0, which no
  // valid column or row equals, so it forces one.
  if (column != term_column_ || row != term_row_) out_ += csi_position(column, row);
  emit_attr(cell.attr);
  emit_char(cell.ch);
  // Past the last column the terminal's cursor position is its own affair.
  term_column_ = column < kColumns ? column + 1 : 0;
  term_row_ = column < kColumns ? row : 0;
}

void Screen::put(int column, int row, unsigned char ch, Attr attr) {
  if (mode_ == OutputMode::Terminal) {
    paint(column, row, Cell{ch, attr});
    return;
  }
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cells_[index(column, row)] = Cell{ch, attr};
  // A text that does not go on where the last one stopped is a new line.
  if (!plain_line_.empty() && (column != next_column_ || row != next_row_)) end_text();
  plain_line_ += cp437_to_utf8(ch);
  // After column 80 this is 81, which no accepted column matches, so the next character starts a
  // new plain line.
  next_column_ = column + 1;
  next_row_ = row;
}

void Screen::end_text() {
  if (mode_ != OutputMode::Plain || plain_line_.empty()) return;
  out_ += plain_line_;
  out_ += '\n';
  plain_line_.clear();
}

// In Plain mode a pending text gets its newline here too, even when the caller asked for no line
// end.
void Screen::flush() {
  end_text();
  // A wait for input may follow, and the terminal's echo moves its cursor.
  term_column_ = term_row_ = 0;
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void Screen::bell() {
  if (mode_ != OutputMode::Terminal) return;
  out_ += '\a';
  // Flushed at once so that the bell is heard before a wait that follows, as in soundf.
  flush();
}

void Screen::restore_terminal(int column, int row) {
  if (mode_ == OutputMode::Terminal) {
    if (graphics_set_) out_ += "\x1b(B";
    graphics_set_ = false;
    out_ += "\x1b[0m";
    out_ += csi_position(column, row);
    // Forgetting the colours makes the next painted cell send its full attribute again.
    attr_known_ = false;
    term_column_ = term_row_ = 0;
  }
  flush();
}

ConWindow::ConWindow(Screen& screen) : screen_(screen) {}

void ConWindow::window(int left, int top, int right, int bottom) {
  // Left and top are settled first, as they are the lower limits for right and bottom. The window
  // thus keeps at least one cell, and the clamps in setxy have a valid range.
  left_ = std::clamp(left, 1, Screen::kColumns);
  top_ = std::clamp(top, 1, Screen::kRows);
  right_ = std::clamp(right, left_, Screen::kColumns);
  bottom_ = std::clamp(bottom, top_, Screen::kRows);
  x_ = y_ = 1;
}

void ConWindow::setbk(int colour) {
  // The mask keeps 0 to 15, so kConsoleColour cannot be set this way; the foreground stays as it
  // was.
  attr_.bg = colour & 0x0F;
}

void ConWindow::setattr(int attribute) {
  attr_ = attr_of_byte(attribute);
}

void ConWindow::setxy(int column, int row) {
  x_ = std::clamp(column, 1, width());
  y_ = std::clamp(row, 1, height());
}

void ConWindow::clrscr() {
  // Cells are painted, not put, so a clear prints nothing in Plain mode.
  for (int row = top_; row <= bottom_; ++row) {
    for (int column = left_; column <= right_; ++column)
      screen_.paint(column, row, Cell{' ', attr_});
  }
  x_ = y_ = 1;
}

void ConWindow::scroll_up() {
  screen_.end_text();
  // Going from the top down, each row is read before it is overwritten. A window one row high
  // skips this loop and is just blanked.
  for (int row = top_; row < bottom_; ++row) {
    for (int column = left_; column <= right_; ++column)
      screen_.paint(column, row, screen_.cell(column, row + 1));
  }
  for (int column = left_; column <= right_; ++column)
    screen_.paint(column, bottom_, Cell{' ', attr_});
}

void ConWindow::new_line() {
  x_ = 1;
  if (y_ < height()) {
    ++y_;
  } else {
    scroll_up();
  }
}

ConWindow& ConWindow::put(unsigned char ch) {
  if (ch == '\n') return endl();
  // After the last column x_ is width() + 1. Wrapping only when another character comes means that
  // a text filling the line exactly, followed by endl, leaves no empty row.
  if (x_ > width()) new_line();
  // Both positions count from 1, hence the minus 1: in a window whose left edge is 4, x 2 is
  // screen column 5.
  screen_.put(left_ + x_ - 1, top_ + y_ - 1, ch, attr_);
  ++x_;  // a wrap waits for the next character
  return *this;
}

ConWindow& ConWindow::write(std::string_view text) {
  for (const char c : text) put(static_cast<unsigned char>(c));
  return *this;
}

ConWindow& ConWindow::endl() {
  // The pending text ends before the cursor moves, and the flush comes last so that a scroll is
  // sent with it. With no text pending, Plain mode prints no empty line.
  screen_.end_text();
  new_line();
  screen_.flush();
  return *this;
}

void ConWindow::flush() {
  screen_.flush();
}

}  // namespace install
