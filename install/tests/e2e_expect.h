// What the installer is expected to show and write, for the end-to-end tests.
#pragma once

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
