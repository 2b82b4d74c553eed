/*
 * Builds code charts by running each code of a grid through iconv and the resulting characters
 * back again. read_chart decodes two-byte codes to UTF-32BE, then asks the encoder for each
 * character's code, so both directions follow iconv's own choices; overlay merges two such charts.
 * A Converter must pass ok() before convert is called.
 */
#include "charts.h"

#include <iconv.h>

#include <cstdint>

namespace gen_gb2big {
namespace {

// One character through iconv, as whole code points.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as the address -1.
  bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }
  std::optional<std::string> convert(const std::string& in) const {
    // convert is const, yet the descriptor carries conversion state; this reset keeps a failed
    // call from affecting the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[16];
    char* inp = src.data();
    std::size_t inleft = src.size();
    char* outp = out;
    std::size_t outleft = sizeof out;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0)
      return std::nullopt;
    // Flushes what a stateful converter still holds back, which would otherwise be missing from
    // the result.
    if (iconv(cd_, nullptr, nullptr, &outp, &outleft) == static_cast<std::size_t>(-1))
      return std::nullopt;
    return std::string(out, static_cast<std::size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

// Most significant byte first, as UTF-32BE expects: U+4E18 becomes 00 00 4E 18.
std::string utf32be(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(3 - i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

std::string two_bytes(zt::Code code) {
  return {static_cast<char>(zt::high_byte(code)), static_cast<char>(zt::low_byte(code))};
}

}  // namespace

std::vector<zt::Code> gb2312_grid() {
  std::vector<zt::Code> codes;
  for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
    if (lead >= 0xAA && lead <= 0xAF) continue;  // unassigned rows
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) codes.push_back(zt::code_of(lead, trail));
  }
  return codes;
}

// Trail bytes 7F to A0 are left out, so each lead byte has 63 + 94 = 157 codes.
std::vector<zt::Code> big5_grid() {
  std::vector<zt::Code> codes;
  for (unsigned lead = 0xA1; lead <= 0xF9; ++lead) {
    for (unsigned trail = 0x40; trail <= 0x7E; ++trail) codes.push_back(zt::code_of(lead, trail));
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) codes.push_back(zt::code_of(lead, trail));
  }
  return codes;
}

std::optional<Chart> read_chart(const char* charset, const std::vector<zt::Code>& codes) {
  const Converter decode("UTF-32BE", charset);
  const Converter encode(charset, "UTF-32BE");
  if (!decode.ok() || !encode.ok()) return std::nullopt;
  Chart chart;
  for (const zt::Code code : codes) {
    const std::optional<std::string> u = decode.convert(two_bytes(code));
    if (!u || u->size() != 4) continue;  // unassigned, or not one character
    char32_t c = 0;
    for (const char byte : *u) c = (c << 8) | static_cast<unsigned char>(byte);
    chart.to_unicode[code] = c;
  }
  for (const auto& [code, c] : chart.to_unicode) {
    // Several codes can decode to one character; the encoder is asked until it gives a code, and
    // that answer decides, whichever code led here.
    if (chart.from_unicode.count(c)) continue;
    const std::optional<std::string> back = encode.convert(utf32be(c));
    if (back && back->size() == 2)
      chart.from_unicode[c] = zt::code_of(static_cast<unsigned char>((*back)[0]),
                                          static_cast<unsigned char>((*back)[1]));
  }
  return chart;
}

Chart overlay(const Chart& base, const Chart& extension) {
  Chart chart = base;
  for (const auto& [code, c] : extension.to_unicode) {
    if (!base.to_unicode.count(code)) continue;  // only codes of the base grid
    chart.to_unicode[code] = c;
    // The test is on base, so its own codes win; emplace keeps the first, lowest code when several
    // extension codes share a character.
    if (!base.from_unicode.count(c)) chart.from_unicode.emplace(c, code);
  }
  return chart;
}

}  // namespace gen_gb2big
