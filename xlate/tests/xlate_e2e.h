// Running the built XLATE in a scratch folder, and the texts it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace xlate::testing {

using zt::testing::RunOptions;
using zt::testing::RunResult;
using zt::testing::Scratch;

inline const std::string kBanner = "XLATE.EXE Version 2.0 -- Copyright (C) Quillon Software\n\n";
inline const std::string kUsage =
    "USAGE: XLATE oldfile newfile\nExample: XLATE lett.old lett.new\n";
inline const std::string kAskInput = "\nEnter input filename (ZTX, HZ, BIG5 or GB file):\n";
inline const std::string kAskOutput = "\nEnter output filename to be saved as:\n";
// Expected in two places: before the menu, where kAskInput follows it, and after kWorking, when a
// piece name turns out to lead to the input.
inline const std::string kSameNames =
    "Error: Output filename must be different from input filename!\n";
// Ends without a newline, and piped answers are not echoed, so the next expected text follows the
// colon directly.
inline const std::string kMenu =
    "\n\nSelect file-convert type...\n\n"
    "    0: Convert HZ format file to GB file\n"
    "    1: Convert GB or ZTX file to HZ  file\n"
    "    2: Convert GB or ZTX file to BIG5 file\n"
    "    3: Convert BIG5 file to GB file\n"
    "    4: Cut huge file to files less than 65535 bytes\n"
    "\nEnter 0, 1, 2, 3 or 4:";
inline const std::string kWorking = "Working...\n";
// Expected after entry 1, while kDecoded is expected after entry 0.
inline const std::string kEncoded = "\nFile has been converted!\n";
inline const std::string kDecoded = "File is successfully converted!\n";
inline const std::string kNotFound = "Input file not found!\n";
inline const std::string kDiskError = "Disk error! Can not write file.\n";
// Expected when a piece fails during a cut; an output name refused before the menu gives
// kDiskError even if entry 4 was to follow.
inline const std::string kPieceError = "Can not write file!\n";

// A GB text and its HZ.
inline const std::string kGb =
    "A\xB0\xA1"
    "B~\r\n";
inline const std::string kHz = "A~{0!~}B~~\r\n";

// A GB text of that many bytes, in lines.
inline std::string big_text(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "\xB0\xA1 line of text ~\r\n";
  text.resize(bytes);
  return text;
}

inline std::string overwrite_question(const std::string& name) {
  return "\nFile: " + name + " existed! Do you want to overwrite it?";
}

// `input` holds all the answers, one per line: "y\n1\n" agrees to overwrite, then picks entry 1.
// Relative names in `args` resolve inside `dir`, the program's current folder.
inline RunResult xlate(const Scratch& dir, const std::vector<std::string>& args,
                       const std::string& input, const RunOptions& options = {}) {
  return zt::testing::run(zt::testing::program("XLATE"), args, input, dir.dir(), options);
}

// A sample file of the repository.
inline std::string sample(const std::string& name) {
  std::ifstream in(std::string(ZT_SOURCE_DIR) + "/xlate/samples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output of menu entry N for the input, as the interactive form makes it.
inline std::string by_menu(const Scratch& dir, const std::string& input, int entry) {
  dir.write("menu.in", input);
  std::filesystem::remove(dir.path("menu.out"));
  const RunResult r = xlate(dir, {"menu.in", "menu.out"}, std::to_string(entry) + "\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return dir.read("menu.out").value_or("(none)");
}

// Long GB lines (entry 1 breaks them), a "~", CR LF and LF line ends, a TAB.
inline std::string gb_text() {
  std::string text = sample("news.gb") + sample("spring.gb");
  for (int i = 0; i < 6; ++i) text += sample("spring.gb").substr(0, 200);
  text += "\nA ~ tilde\tand ~~ two, \xB0\xA1~{\r\n";
  return text;
}

}  // namespace xlate::testing
