// What the installer is expected to show and write, for the end-to-end tests.
#pragma once

#include <ostream>
#include <string>

#include "panel.h"

namespace install::testing {

// The settings file of a VGA in mode 2.
inline const std::string kVgaSettings =
    "[PRINTER]\r\n0\r\n[GRAPHDVR]\r\n9\r\n[GRAPHMOD]\r\n2\r\n[ENTERKEY]\r\n1\r\n"
    "[TIME]\r\n1\r\n[PAPER]\r\n0\r\n[DOTSHIFT]\r\n1\r\n[BMPTYPE]\r\n0\r\n"
    "[TEXTCOLOR]\r\n2\r\n[DATETYPE]\r\n0\r\n[SCRSVR]\r\n1\r\n[FONT]\r\n0\r\n"
    "[FLENGTH]\r\n12.000000\r\n[MOVEPUN]\r\n1\r\n[END]\r\n";

// The same file with another adapter and mode.
inline std::string settings_for(const std::string& driver, const std::string& mode) {
  std::string text = kVgaSettings;
  const std::string vga = "[GRAPHDVR]\r\n9\r\n[GRAPHMOD]\r\n2\r\n";
  text.replace(text.find(vga), vga.size(),
               "[GRAPHDVR]\r\n" + driver + "\r\n[GRAPHMOD]\r\n" + mode + "\r\n");
  return text;
}

// The adapter table: each setting, the name shown, the verdict and the
// numbers the settings file records.
struct AdapterRow {
  const char* setting;
  const char* name;
  bool supported;
  const char* graphdvr;
  const char* graphmod;
};

inline void PrintTo(const AdapterRow& row, std::ostream* os) {
  *os << "ZTV_VIDEO=" << row.setting;
}

inline constexpr AdapterRow kEveryAdapter[] = {
    {"1,0", "a CGA", false, "1", "0"},
    {"1,4", "a CGA", false, "1", "4"},
    {"2,0", "an MCGA", false, "2", "0"},
    {"2,5", "an MCGA", false, "2", "5"},
    {"3,0", "an EGA", false, "3", "0"},
    {"3,1", "an EGA", true, "3", "1"},
    {"4,0", "a 64K EGA", false, "4", "0"},
    {"4,1", "a 64K EGA", true, "4", "1"},
    {"5,0", "a monochrome EGA", false, "5", "0"},
    {"5,3", "a monochrome EGA", false, "5", "3"},
    {"6,0", "an IBM 8514", true, "6", "0"},
    {"6,1", "an IBM 8514", true, "6", "0"},  // recorded in mode 0
    {"7,0", "a Hercules monochrome", false, "7", "0"},
    {"8,0", "an AT&T 6300 PC", false, "8", "0"},
    {"8,5", "an AT&T 6300 PC", false, "8", "5"},
    {"9,0", "a VGA", false, "9", "0"},
    {"9,1", "a VGA", true, "9", "1"},
    {"9,2", "a VGA", true, "9", "2"},
    {"10,0", "an IBM 3270 PC", false, "10", "0"},
};

// A test name for a setting: "Video9_2".
inline std::string adapter_name(const std::string& setting) {
  std::string name = "Video";
  for (const char c : setting) name += c == ',' ? '_' : c;
  return name;
}

// The empty panel as plain lines.
inline std::string plain_panel() {
  std::string rule;
  for (int i = 0; i < 41; ++i) rule += "\xe2\x94\x80";
  const std::string indent(49, ' ');
  return "Installing ZTV Shareware Version 3.X           * Quillon Software *\n" + indent +
         "For help call/fax:\n" + indent + std::string(kMakerPhone) + "\n" + rule + "\n";
}

inline const std::string kWritePage = plain_panel() + "Write ZTV.INI ...\n";
inline const std::string kSuccessPage = plain_panel() +
                                        "ZTV has been installed in your system!\n"
                                        "Press any key to exit then type ZTV to run...\n";
inline const std::string kWarning =
    "ZTV can run only on VGA, color EGA(640x350) or IBM8514 video\n"
    "and monitors only. Your video card is not compatible to ZTV!\n"
    "Do you want to continue installation(Y/N)?\n";

}  // namespace install::testing
