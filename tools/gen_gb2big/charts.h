// The GB 2312 and BIG5 code charts, as the system's iconv reads them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charcodes.h"

namespace gen_gb2big {

// A code chart: code to Unicode and Unicode to code.
struct Chart {
  std::map<zt::Code, char32_t> to_unicode;
  std::map<char32_t, zt::Code> from_unicode;
};

// Every GB 2312 code (rows A1-A9 and B0-F7), and the whole BIG5 grid A140-F9FE.
std::vector<zt::Code> gb2312_grid();
std::vector<zt::Code> big5_grid();

// BIG5's extension block: the symbols, kana and Cyrillic of the BIG5 that DOS
// systems used, which plain BIG5 charts give to private-use code points.
inline constexpr zt::Code kExtensionFirst = 0xC6A1;
inline constexpr zt::Code kExtensionLast = 0xC8FE;
inline bool in_extension(zt::Code code) {
  return code >= kExtensionFirst && code <= kExtensionLast;
}

// The codes that iconv's charset decodes to one character each, and for each
// such character the code iconv encodes it to. Nullopt when iconv does not
// know the charset.
std::optional<Chart> read_chart(const char* charset, const std::vector<zt::Code>& codes);

// The chart's codes with their characters replaced by another chart's where
// that one reads them, and those characters encoded to them where the first
// chart has no code of its own for them.
Chart overlay(const Chart& base, const Chart& extension);

}  // namespace gen_gb2big
