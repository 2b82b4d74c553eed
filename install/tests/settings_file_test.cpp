/*
 * Checks the settings text built from an adapter number and a mode, and the writing of that text
 * to disk. One full expected file, for adapter 9 in mode 2, is the reference both for the built
 * string and for the bytes read back from a scratch folder. Other adapters are checked on the two
 * lines that vary, the total size and the line endings.
 */
#include "settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/run_program.h"

namespace {

const std::string kVgaMode2 =
    "[PRINTER]\r\n0\r\n[GRAPHDVR]\r\n9\r\n[GRAPHMOD]\r\n2\r\n[ENTERKEY]\r\n1\r\n"
    "[TIME]\r\n1\r\n[PAPER]\r\n0\r\n[DOTSHIFT]\r\n1\r\n[BMPTYPE]\r\n0\r\n"
    "[TEXTCOLOR]\r\n2\r\n[DATETYPE]\r\n0\r\n[SCRSVR]\r\n1\r\n[FONT]\r\n0\r\n"
    "[FLENGTH]\r\n12.000000\r\n[MOVEPUN]\r\n1\r\n[END]\r\n";

TEST(SettingsText, AVgaInMode2ByteForByte) {
  EXPECT_EQ(install::settings_text(9, 2), kVgaMode2);
  EXPECT_EQ(kVgaMode2.size(), 209u);
}

TEST(SettingsText, AdapterAndModeLines) {
  struct Case {
    int driver, mode;
    std::string graphdvr, graphmod;
    std::size_t size;
  };
  // Only adapter 10 takes two digits, so its text is one byte longer than the 209 of the others.
  const Case cases[] = {
      {6, 1, "6", "0", 209},  // the IBM 8514 is recorded in mode 0
      {6, 0, "6", "0", 209}, {10, 0, "10", "0", 210}, {3, 1, "3", "1", 209}, {7, 0, "7", "0", 209},
  };
  for (const auto& c : cases) {
    const std::string text = install::settings_text(c.driver, c.mode);
    EXPECT_EQ(text.size(), c.size) << c.driver;
    // The searched text runs on to [ENTERKEY], so an extra digit or line after the mode would fail
    // the check.
    EXPECT_NE(text.find("[GRAPHDVR]\r\n" + c.graphdvr + "\r\n[GRAPHMOD]\r\n" + c.graphmod +
                        "\r\n[ENTERKEY]"),
              std::string::npos)
        << c.driver;
    // 29 lines, each ended by CR LF, and no other CR or LF.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++lines;
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r');
      } else if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n');
      }
    }
    EXPECT_EQ(lines, 29u);
  }
}

TEST(WriteIni, ReplacesALongerOldFileWhole) {
  zt::testing::Scratch dir;
  // The old content is longer than the 209 new bytes, so any part of it left behind would break
  // the comparison below.
  dir.write("_ZTV.INI", std::string(5000, 'x'));
  EXPECT_EQ(install::write_ini(dir.path("_ZTV.INI").string(), 9, 2), 0);
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaMode2);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});  // no temporary left
}

TEST(WriteIni, AFolderThatIsNotThereCannotBeWritten) {
  zt::testing::Scratch dir;
  EXPECT_EQ(install::write_ini(dir.path("missing/_ZTV.INI").string(), 9, 2), 1);
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
