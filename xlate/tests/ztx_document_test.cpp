/*
 * Checks the size of the ZTX header record, how the first bytes of an input decide its kind, and
 * what the body reader reports for a body. The reader calls one method of the Trace handed to it
 * for each item it finds, and Trace turns the calls into a line of text, so a single string
 * comparison covers both the kinds of items and their order.
 */
#include "ztx_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace xlate {
namespace {

TEST(ZtxDocument, HeaderRecord) {
  EXPECT_EQ(sizeof(ZTXHED::version) + sizeof(ZTXHED::filler), 40u);
  EXPECT_EQ(kZtxHeaderSize, 40u);
}

TEST(ZtxDocument, KindFromFirstBytes) {
  struct Case {
    std::string head;
    InputKind kind;
  };
  const Case cases[] = {
      {"YZTX3.00", InputKind::ZtxBinary}, {"YZTX", InputKind::ZtxBinary},
      {"AZTX3.00", InputKind::ZtxAscii},  {"yztx", InputKind::Text},
      {"YZT", InputKind::Text},           {"YZ\nX", InputKind::Text},
      {" YZTX", InputKind::Text},         {"", InputKind::Text},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.head.data());
    // Four bytes at most are passed, so "YZTX3.00" and "YZTX" look the same here; a shorter head
    // goes in at its own length, down to an empty span.
    EXPECT_EQ(input_kind({p, std::min<std::size_t>(c.head.size(), 4)}), c.kind) << c.head;
  }
}

// What the reader makes of a body, written as a readable trace.
struct Trace {
  std::string text;
  void single(unsigned char b) { text += std::string("s") + static_cast<char>(b) + " "; }
  void backslash() { text += "\\ "; }
  void escaped(unsigned char b) { text += std::string("e") + static_cast<char>(b) + " "; }
  void line_end() { text += "CR "; }
  void code(zt::Code gb) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", gb);
    text += hex;
  }
  void escaped_code(zt::Code gb) {
    text += "\\";
    code(gb);
  }
};

TEST(ZtxDocument, BodyReader) {
  struct Case {
    std::string body;
    std::string trace;
  };
  const Case cases[] = {
      {"a\\\\b", "sa \\ sb "},
      {"\\q", "eq "},
      {"\\\xB0\xA1", "\\B0A1 "},
      {"\xB0\xA1\\\xB0\xA1", "B0A1 \\B0A1 "},
      {"\\", ""},
      {"\xAA\xC1\r\n", "A1A1 CR s\n "},
      {"\xAE\x0F\xCB\x11\xCB\xB7", "A1A1 A1A1 FFFF "},
      {"\xB0\xFF", "B1A1 "},
      {"\x7F\x7F", "FFFF "},
      {"a\xB0", "sa "},
  };
  for (const Case& c : cases) {
    // Each body is fed a byte at a time, then whole in one call. Both must give the same trace, so
    // the reader has to keep a backslash or a lead byte pending between calls.
    for (const std::size_t part : {std::size_t{1}, c.body.size() + 1}) {
      ZtxBodyReader reader;
      Trace trace;
      const auto* p = reinterpret_cast<const unsigned char*>(c.body.data());
      for (std::size_t at = 0; at < c.body.size(); at += part) {
        reader.feed({p + at, std::min(part, c.body.size() - at)}, trace);
      }
      EXPECT_EQ(trace.text, c.trace) << c.body << " in parts of " << part;
    }
  }
}

}  // namespace
}  // namespace xlate
