// Running the built XLATE in a scratch folder, and the texts it prints.
#pragma once

#include <cstddef>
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
inline const std::string kSameNames =
    "Error: Output filename must be different from input filename!\n";
inline const std::string kMenu =
    "\n\nSelect file-convert type...\n\n"
    "    0: Convert HZ format file to GB file\n"
    "    1: Convert GB or ZTX file to HZ  file\n"
    "    2: Convert GB or ZTX file to BIG5 file\n"
    "    3: Convert BIG5 file to GB file\n"
    "    4: Cut huge file to files less than 65535 bytes\n"
    "\nEnter 0, 1, 2, 3 or 4:";
inline const std::string kWorking = "Working...\n";
inline const std::string kEncoded = "\nFile has been converted!\n";
inline const std::string kDecoded = "File is successfully converted!\n";
inline const std::string kNotFound = "Input file not found!\n";
inline const std::string kDiskError = "Disk error! Can not write file.\n";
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

inline RunResult xlate(const Scratch& dir, const std::vector<std::string>& args,
                       const std::string& input, const RunOptions& options = {}) {
  return zt::testing::run(zt::testing::program("XLATE"), args, input, dir.dir(), options);
}

}  // namespace xlate::testing
