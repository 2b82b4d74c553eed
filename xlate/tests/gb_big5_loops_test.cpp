#include "gb_big5_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "coder_helpers.h"
#include "g2b_code.h"
#include "g2b_test_tables.h"
#include "reference_loops.h"

namespace xlate {
namespace {

using testing::example_table;
using testing::table_of;

G2BCODE indexed(const std::vector<unsigned char>& table) {
  G2BCODE code;
  code.load(table);
  return code;
}

using testing::bytes_of;
using testing::run_coder;
using testing::with_every_loop;

// The input fed in pieces of the given size (0: all at once), with every
// loop that runs here (all must agree).
std::string to_big5(const G2BCODE& table, const std::string& in, bool ztx, std::size_t piece = 0) {
  return with_every_loop([&](simd::Loop loop) {
    GbToBig5 coder(table, ztx, loop);
    return run_coder(coder, in, piece == 0 ? in.size() : piece);
  });
}

std::string to_gb(const G2BCODE& table, const std::string& in, std::size_t piece = 0) {
  return with_every_loop([&](simd::Loop loop) {
    Big5ToGb coder(table, loop);
    return run_coder(coder, in, piece == 0 ? in.size() : piece);
  });
}

// What the byte-by-byte reference loops give for the same text.
std::string reference_big5(const G2BCODE& table, const std::string& in) {
  const reference::Bytes out = reference::gb_to_big5(table, bytes_of(in), false);
  return {out.begin(), out.end()};
}
std::string reference_gb(const G2BCODE& table, const std::string& in) {
  const reference::Bytes out = reference::big5_to_gb(table, bytes_of(in));
  return {out.begin(), out.end()};
}

struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(GbToBig5, GbText) {
  const G2BCODE table = indexed(example_table());
  const std::vector<TextCase> cases = {
      {"line end and a character", "A\r\n\xD2\xBB", "A\r\n\xA4\x40"},
      {"first code of a long record", "\xD6\xD0", "\xA4\xA4"},
      {"not in the table", "\x12\x34x\xB0\xA2", std::string("\x12\x34x\xA1\xBC")},
      {"0x7F starts a code", "\x7F\x41", "\xA1\xBC"},
      {"bytes below 0x7F unchanged", std::string("\0\t\\~ \x7E", 6),
       std::string("\0\t\\~ \x7E", 6)},
      {"lone last byte dropped", "\xB0\xA1\xD2", "\xB0\xDA"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_big5(table, c.in, false), c.out) << c.name;
}

TEST(GbToBig5, ZtxDocument) {
  // ZTX 0xAAC1 is GB 0xA1A1, the ideographic space.
  const G2BCODE table = indexed(table_of({0xFFFF, 0xA1A1, 0xA140, 0xFFFF, 0xD2BB, 0xA440,  //
                                          0xFFFF, 0xFFFF}));
  const std::string header(40, 'H');
  const std::vector<TextCase> cases = {
      {"header skipped, CR becomes CR LF", header + "a\r\xAA\xC1", "a\r\n\xA1\x40"},
      {"backslashes stay", header + "\\\\b\\", "\\\\b\\"},
      {"GB code after ZTXTOGB", header + "\xBD\x37", "\xA4\x40"},  // ZTX 0xBD37 is GB 0xD2BB
      {"LF alone stays", header + "\n", "\n"},
      {"invalid ZTX code", header + "\x12\x34\xFF\xFF", "\x12\x34\xA1\xBC"},
      {"header only", header, ""},
      {"shorter than the header", "YZTX3.00", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_big5(table, c.in, true), c.out) << c.name;
}

TEST(Big5ToGb, Big5Text) {
  const G2BCODE table = indexed(example_table());
  const std::vector<TextCase> cases = {
      {"line ends keep only CR", "A\r\n\t\xA4\x40", "A\r\xD2\xBB"},
      {"0x80 to 0xA0 copied one by one", "\x80\x9F\xA0", "\x80\x9F\xA0"},
      {"0x20 and 0x7F kept, other controls dropped", std::string("\x01 \x1F\x7F\x1B\0", 6),
       " \x7F"},
      {"fifth code of a record", "\xA4\xA8\xA4\xA7", "\xA1\xF5\xD6\xD0"},
      {"trail byte below 0xA1", "\xB0\xDA\xA1\x40", "\xB0\xA1\xA1\xF5"},
      {"lone last byte dropped", "\xA4\x40\xA4", "\xD2\xBB"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_gb(table, c.in), c.out) << c.name;
}

// Entry 3 keeps a line end as CR, whichever kind it is: CR LF keeps its CR, a
// LF alone (Unix) becomes CR, a CR alone stays. A 0x0D or 0x0A that is the
// trail byte of a character is no line end.
TEST(Big5ToGb, EveryKindOfLineEndBecomesCr) {
  const G2BCODE table = indexed(example_table());
  const std::vector<TextCase> cases = {
      {"DOS", "a\r\nb\r\n", "a\rb\r"},
      {"Unix", "a\nb\n", "a\rb\r"},
      {"mixed", "a\r\nb\nc\rd\n\n", "a\rb\rc\rd\r\r"},
      {"CR alone", "a\rb", "a\rb"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"a control byte between CR and LF", "\r\t\n", "\r\r"},
      {"LF after a character", "\xA4\x40\n", "\xD2\xBB\r"},
      {"LF after a trail byte 0x0D", "\xA4\x0D\n", "\xA1\xF5\r"},
      {"trail byte 0x0A", "\xA4\x0Ax", "\xA1\xF5x"},
      {"trail byte 0x0A after CR", "\r\xA4\x0A", "\r\xA1\xF5"},
      {"LF first", "\nx", "\rx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_gb(table, c.in), c.out) << c.name;
    EXPECT_EQ(to_gb(table, c.in, 1), c.out) << c.name << " byte by byte";
  }
}

// The output length follows from the input alone: entry 2 writes every
// single byte (a CR of a document twice) and two bytes per complete code;
// entry 3 drops controls but CR and a LF that ends a line, and writes two
// bytes per complete code.
TEST(GbBig5Loops, OutputLengthsFollowTheInput) {
  const G2BCODE table = indexed(example_table());
  std::string text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char>((i * 7919 + i / 13) & 0xFF));
  for (std::size_t len = 0; len < text.size(); len += 97) {
    const std::string in = text.substr(0, len);
    std::size_t gb = 0, big5 = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (b < 0x7F) {
        gb += 1;
      } else if (i + 1 < in.size()) {
        gb += 2;
        ++i;
      }
    }
    bool after_cr = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (b >= 0xA1) {
        if (i + 1 < in.size()) big5 += 2;
        ++i;
      } else if (b >= 0x20 || b == '\r' || (b == '\n' && !after_cr)) {
        big5 += 1;
      }
      after_cr = b == '\r';
    }
    EXPECT_EQ(to_big5(table, in, false).size(), gb) << len;
    EXPECT_EQ(to_gb(table, in).size(), big5) << len;
  }
}

// However the input is cut into pieces, a code split between two pieces and
// the document header across several give the same output.
TEST(GbBig5Loops, PiecesGiveTheSameOutput) {
  const G2BCODE table = indexed(example_table());
  std::string text = "YZTX3.00" + std::string(32, '\0') + "A\r\n";
  for (int i = 0; i < 200; ++i)
    text += (i % 3 == 0) ? "\xD2\xBB" : (i % 3 == 1) ? "\xA4\xA7x" : "\r\xB0";
  for (const bool ztx : {false, true}) {
    const std::string whole = to_big5(table, text, ztx);
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 39u, 41u, 64u})
      EXPECT_EQ(to_big5(table, text, ztx, piece), whole) << piece << (ztx ? " ZTX" : " GB");
  }
  const std::string whole = to_gb(table, text);
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u})
    EXPECT_EQ(to_gb(table, text, piece), whole) << piece;
}

// The loops go 16 bytes at a time whatever the text holds: each of these
// pieces at every place of a block, after characters (of either alignment,
// so that one spans the block's end, and all of lead bytes, so that a block
// holds nothing else) or after single bytes, and followed by more blocks,
// gives what the byte-by-byte reference gives. Entry 3 closes up the bytes it
// drops: one (a CR LF, a tab or an escape alone, a character right before
// or after it), two (CR LF CR LF), three or more in a block, a character
// right after them, a lone LF written as CR among them, and a CR whose LF
// comes a block or more later; it looks characters up eight of one parity at
// a time: characters of both parities in a block, with bytes dropped or a
// lone LF between them, and one at the block's end after a dropped byte.
TEST(GbBig5Loops, EveryPlaceInABlockIsTheReference) {
  const G2BCODE table = indexed(example_table());
  const std::vector<std::string> pieces = {
      "\r\n",
      "\r\n\xA4\x40",
      "\xA4\x40\r\n\xA4\x40",
      "\t\xA4\x40",
      "\xA4\x40\x1B",
      "\r\n\r\n",
      "\r\n\r\n\r\n",
      "\x1B[33m",
      "\t\t\t\t\t",
      "\n",
      "\n\n",
      "a\nb\r",
      "\r",
      "\r\r\n",
      "\x1B\n\t",
      "\x01\x02\x03\n",
      "\t\t\t\xA4\x40",
      "\x1B\xA4\x40\t\xA4\x40\x01\xA4\x40\x02\xA4\x40",
      "\r" + std::string(16, 'x') + "\n",
      "\r" + std::string(17, 'x') + "\n",
      "\xA4\x0A\n",
      "\xA4\x0D\n",
      "\xA4\x40",
      "\x7F\x41\xB0",
      std::string(1, '\0'),
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0B\x0C\x0E\x0F\x10\x11\x12",
      "x\xA4\x40\xA4\x40y\xA4\x40\t\xA4\x40",
      "\xA4\x40\n\xA4\x40\r\n\xA4\x40",
      "\x1B\x1B\xA4\x40\xA4\x40\x1B\x1B\xA4\x40",
      "\t\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4",
  };
  std::string rest;
  for (int i = 0; i < 12; ++i) rest += i % 3 == 0 ? "zz\xA4\x40" : "\xD2\xBB\xA4\xA7";
  for (int i = 0; i < 20; ++i) rest += "\xD2\xBB";
  rest += "z\xD2\xBB\xA4\xA7";
  for (const std::string& piece : pieces) {
    for (std::size_t at = 0; at < 40; ++at) {
      for (const char* before : {"\xA4\x40", "\xD2\xBB", "x"}) {
        std::string text = at % 2 == 1 ? "x" : "";
        while (text.size() < at) text += before;
        text = text.substr(0, at) + piece + rest;
        const std::string big5 = reference_big5(table, text);
        const std::string gb = reference_gb(table, text);
        for (const std::size_t cut : {std::size_t{0}, std::size_t{17}, std::size_t{35}}) {
          EXPECT_EQ(to_big5(table, text, false, cut), big5) << at << " " << cut;
          EXPECT_EQ(to_gb(table, text, cut), gb) << at << " " << cut;
        }
      }
    }
  }
}

// A text of some thousand lines (CR LF lines of characters and single bytes,
// tabs, escape sequences, lone LFs and CRs), started at each of 40 places so
// that every kind of byte falls at a block's and a piece's end, gives what the
// reference gives, whole or in pieces.
TEST(Big5ToGb, ALongTextFromAnyPlaceIsTheReference) {
  const G2BCODE table = indexed(example_table());
  const std::vector<std::string> lines = {
      "\xA4\x40\xA4\xA7 some words \xB0\xA1\xB0\xA1\xB0\xA1 more\r\n",
      "\x1B[1;33m\xA4\x40\x1B[0m\tx\xA4\x40\r\n",
      "\r\n",
      "line\n\xA4\x40\n\n",
      "\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\r",
      "\nxyz\r\r\n\xA4\x0A\xA4\x0D\x01\r\n",
  };
  std::string text;
  for (std::size_t i = 0; text.size() < 20000; ++i) text += lines[(i * 7) % lines.size()];
  for (std::size_t from = 0; from < 40; ++from) {
    const std::string in = text.substr(from);
    const std::string gb = reference_gb(table, in);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{4099}, std::size_t{7001}}) {
      EXPECT_EQ(to_gb(table, in, cut), gb) << from << " " << cut;
    }
  }
}

}  // namespace
}  // namespace xlate
