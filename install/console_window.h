// The installer's text windows on an 80 by 25 screen: rectangles with their
// own colour attribute and cursor, cleared and written separately. The screen
// keeps every cell in memory and shows it either on a terminal (ANSI cursor
// moves and colours) or, when output is not a terminal, as plain lines: each
// text written is printed as one line, in order.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace install {

// A colour of the PC's sixteen (0 black, 1 blue, 7 light grey, 15 bright
// white), or the terminal's own colour as the program found it.
inline constexpr int kConsoleColour = -1;

struct Attr {
  int fg = kConsoleColour;
  int bg = kConsoleColour;
  bool operator==(const Attr&) const = default;
};

// A PC text attribute byte: background times 16 plus foreground.
Attr attr_of_byte(int attribute);

struct Cell {
  unsigned char ch = ' ';  // a code page 437 character
  Attr attr;
  bool operator==(const Cell&) const = default;
};

enum class OutputMode {
  Terminal,  // ANSI/VT100 sequences at fixed cells
  Plain,     // plain lines, no escape sequences
};

enum class Charset {
  Utf8,        // code page 437 shown as its Unicode characters
  DecGraphics  // a terminal without UTF-8: line characters from the VT100 set
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  using Sink = std::function<void(std::string_view)>;

  // The sink receives the output at every flush, whole.
  Screen(OutputMode mode, Charset charset, Sink sink);

  OutputMode mode() const { return mode_; }
  const Cell& cell(int column, int row) const { return cells_[index(column, row)]; }

  // Puts one character of a text at a screen cell (1-based).
  void put(int column, int row, unsigned char ch, Attr attr);
  // Sets a cell without writing text: a clear or a scroll (shown on a
  // terminal, silent in plain mode).
  void paint(int column, int row, Cell cell);
  // Ends the text being written: a plain line is printed.
  void end_text();
  // Hands everything written so far to the sink.
  void flush();
  // The terminal bell.
  void bell();
  // Gives the terminal back: its own colours, its own character set, and the
  // cursor at a screen cell (no effect in plain mode).
  void restore_terminal(int column, int row);

 private:
  static std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }
  void emit_char(unsigned char ch);
  void emit_attr(Attr attr);

  OutputMode mode_;
  Charset charset_;
  Sink sink_;
  std::array<Cell, std::size_t{kColumns} * kRows> cells_{};
  std::string out_;
  // Terminal: where the terminal's cursor is (0 when not known), its colours
  // and whether the line-drawing set is selected.
  int term_column_ = 0;
  int term_row_ = 0;
  Attr term_attr_;
  bool attr_known_ = false;
  bool graphics_set_ = false;
  // Plain: the text being written and the cell that would continue it.
  std::string plain_line_;
  int next_column_ = 0;
  int next_row_ = 0;
};

// One window of the screen: a rectangle with its own attribute and cursor.
// Positions are relative to the rectangle's top-left cell, from (1, 1).
class ConWindow {
 public:
  explicit ConWindow(Screen& screen);

  // The rectangle in screen coordinates; the cursor goes to (1, 1).
  void window(int left, int top, int right, int bottom);
  // Sets the background half of the attribute.
  void setbk(int colour);
  // Sets the whole attribute (background times 16 plus foreground).
  void setattr(int attribute);
  void setxy(int column, int row);
  // Fills the rectangle with blanks in the current attribute; the cursor goes
  // to (1, 1).
  void clrscr();
  // Writes a text at the cursor; a '\n' in it is a line end. The cursor wraps
  // at the right edge, and the window scrolls up at its bottom.
  ConWindow& write(std::string_view text);
  ConWindow& put(unsigned char ch);
  // Moves the cursor to the start of the next line and flushes.
  ConWindow& endl();
  // Flushes without a line end (before a wait for input).
  void flush();

  Attr attr() const { return attr_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return right_ - left_ + 1; }
  int height() const { return bottom_ - top_ + 1; }

 private:
  void new_line();
  void scroll_up();

  Screen& screen_;
  int left_ = 1, top_ = 1, right_ = Screen::kColumns, bottom_ = Screen::kRows;
  Attr attr_;
  int x_ = 1, y_ = 1;
};

// The UTF-8 form of a code page 437 character.
std::string cp437_to_utf8(unsigned char ch);

// The ANSI colour number (0..7, 8..15 bright) of a PC colour.
int ansi_colour(int pc_colour);

}  // namespace install
