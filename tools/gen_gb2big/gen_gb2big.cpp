// Generates GB2BIG.TAB, the GB-BIG5 code table of XLATE, from public character
// data: the GB 2312 and BIG5 code charts of the system's iconv, and OpenCC's
// character dictionaries as text (opencc_dict -f ocd2 -t text). regenerate.sh
// beside this file is the one command that runs it:
//
//   gen_gb2big ST.txt TS.txt TWVariants.txt TWVariantsRev.txt OUT.TAB
//
// What the table holds:
//  - each GB character maps to the first of its traditional forms that BIG5
//    has (OpenCC's most common first, its Taiwan variant before it), else to
//    another traditional form, else to itself; symbols map to themselves;
//  - each BIG5 character maps back to its simplified form in GB (Taiwan
//    variants first undone), else to itself, else to a simplified character
//    one of whose traditional forms it is;
//  - two punctuation marks that the charts give different code points for
//    the same mark map to each other (the middle dot, and the dash that
//    Chinese text writes doubled);
//  - records in an order in which the scan of the lookups finds exactly
//    those answers: one GB code's BIG5 characters in records of at most four,
//    and the record holding a BIG5 code's own answer before any record that
//    names that code first for another GB code.
// It prints its coverage, measured by XLATE's own lookups on the result.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charcodes.h"
#include "g2b_code.h"

namespace {

using zt::Code;
using Dict = std::map<char32_t, std::vector<char32_t>>;

// One character through iconv, as whole code points.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as the address -1.
  bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }
  std::optional<std::string> convert(const std::string& in) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[16];
    char* inp = src.data();
    std::size_t inleft = src.size();
    char* outp = out;
    std::size_t outleft = sizeof out;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0)
      return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &outp, &outleft) == static_cast<std::size_t>(-1))
      return std::nullopt;
    return std::string(out, static_cast<std::size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

std::string utf32be(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(3 - i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

std::string two_bytes(Code code) {
  return {static_cast<char>(zt::high_byte(code)), static_cast<char>(zt::low_byte(code))};
}

// A code chart: code to Unicode and Unicode to code, both as iconv gives them.
struct Chart {
  std::map<Code, char32_t> to_unicode;
  std::map<char32_t, Code> from_unicode;
};

Chart read_chart(const char* charset, const std::vector<Code>& codes) {
  Converter decode("UTF-32BE", charset);
  Converter encode(charset, "UTF-32BE");
  if (!decode.ok() || !encode.ok()) {
    std::cerr << "gen_gb2big: iconv does not know " << charset << "\n";
    std::exit(1);
  }
  Chart chart;
  for (const Code code : codes) {
    const std::optional<std::string> u = decode.convert(two_bytes(code));
    if (!u || u->size() != 4) continue;  // unassigned, or not one character
    char32_t c = 0;
    for (const char byte : *u) c = (c << 8) | static_cast<unsigned char>(byte);
    chart.to_unicode[code] = c;
  }
  for (const auto& [code, c] : chart.to_unicode) {
    if (chart.from_unicode.count(c)) continue;
    const std::optional<std::string> back = encode.convert(utf32be(c));
    if (back && back->size() == 2)
      chart.from_unicode[c] = zt::code_of(static_cast<unsigned char>((*back)[0]),
                                          static_cast<unsigned char>((*back)[1]));
  }
  return chart;
}

std::vector<Code> gb2312_grid() {
  std::vector<Code> codes;
  for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
    if (lead >= 0xAA && lead <= 0xAF) continue;  // unassigned rows
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) codes.push_back(zt::code_of(lead, trail));
  }
  return codes;
}

std::vector<Code> big5_grid() {
  std::vector<Code> codes;
  for (unsigned lead = 0xA1; lead <= 0xF9; ++lead) {
    for (unsigned trail = 0x40; trail <= 0x7E; ++trail) codes.push_back(zt::code_of(lead, trail));
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) codes.push_back(zt::code_of(lead, trail));
  }
  return codes;
}

// UTF-8 text to code points; nullopt if it is not well formed.
std::optional<std::u32string> decode_utf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t >> 6) != 2) return std::nullopt;
      c = (c << 6) | (t & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// An OpenCC dictionary as text: "KEY<TAB>VALUE VALUE ...". Only entries of
// one character to single characters are character mappings.
Dict read_dict(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "gen_gb2big: cannot read " << path << "\n";
    std::exit(1);
  }
  Dict dict;
  std::string line;
  while (std::getline(file, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const auto key = decode_utf8(line.substr(0, tab));
    if (!key || key->size() != 1) continue;
    std::vector<char32_t> values;
    std::istringstream words(line.substr(tab + 1));
    std::string word;
    while (words >> word) {
      const auto value = decode_utf8(word);
      if (value && value->size() == 1) values.push_back((*value)[0]);
    }
    if (!values.empty() && !dict.count((*key)[0])) dict[(*key)[0]] = values;
  }
  return dict;
}

// For each value of a dictionary, the keys that list it, the keys that list
// it earlier first, then in code point order.
Dict invert(const Dict& dict) {
  std::map<char32_t, std::vector<std::pair<std::size_t, char32_t>>> ranked;
  for (const auto& [key, values] : dict)
    for (std::size_t i = 0; i < values.size(); ++i) ranked[values[i]].push_back({i, key});
  Dict inverse;
  for (auto& [value, keys] : ranked) {
    std::sort(keys.begin(), keys.end());
    for (const auto& entry : keys) inverse[value].push_back(entry.second);
  }
  return inverse;
}

const std::vector<char32_t>* find(const Dict& dict, char32_t c) {
  const auto it = dict.find(c);
  return it == dict.end() ? nullptr : &it->second;
}

// The first candidate that the chart has, as its code.
std::optional<Code> first_in(const Chart& chart, const std::vector<char32_t>& candidates) {
  for (const char32_t c : candidates) {
    const auto it = chart.from_unicode.find(c);
    if (it != chart.from_unicode.end()) return it->second;
  }
  return std::nullopt;
}

void append(std::vector<char32_t>& list, const std::vector<char32_t>* values) {
  if (values) list.insert(list.end(), values->begin(), values->end());
}

struct Sources {
  Dict st, ts, tw, tw_rev, st_inverse, ts_inverse;
};

// The same punctuation mark under the code point of each chart: GB's first,
// BIG5's second.
constexpr std::pair<char32_t, char32_t> kSameMark[] = {
    {U'\u30FB', U'\u00B7'},  // middle dot
    {U'\u2015', U'\u2014'},  // dash
};

// The traditional forms of a GB character, the preferred first.
std::vector<char32_t> traditional_forms(const Sources& src, char32_t u) {
  std::vector<char32_t> forms;
  const std::vector<char32_t> identity{u};
  const std::vector<char32_t>* base = find(src.st, u);
  for (const char32_t x : base ? *base : identity) {
    if (const auto* taiwan = find(src.tw, x)) forms.push_back(taiwan->front());
    forms.push_back(x);
  }
  append(forms, find(src.ts_inverse, u));
  forms.push_back(u);
  for (const auto& [gb, big5] : kSameMark)
    if (gb == u) forms.push_back(big5);
  return forms;
}

// The simplified forms of a BIG5 character, the preferred first.
std::vector<char32_t> simplified_forms(const Sources& src, char32_t t) {
  std::vector<char32_t> forms;
  const auto* untaiwan = find(src.tw_rev, t);
  const char32_t y = untaiwan ? untaiwan->front() : t;
  for (const char32_t x : y == t ? std::vector<char32_t>{t} : std::vector<char32_t>{y, t}) {
    if (const auto* simple = find(src.ts, x)) append(forms, simple);
    forms.push_back(x);
  }
  append(forms, find(src.st_inverse, t));
  for (const auto& [gb, big5] : kSameMark)
    if (big5 == t) forms.push_back(gb);
  return forms;
}

std::string hex(Code code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: gen_gb2big ST.txt TS.txt TWVariants.txt TWVariantsRev.txt OUT.TAB\n";
    return 2;
  }
  Sources src{
      read_dict(argv[1]), read_dict(argv[2]), read_dict(argv[3]), read_dict(argv[4]), {}, {}};
  src.st_inverse = invert(src.st);
  src.ts_inverse = invert(src.ts);
  const Chart gb = read_chart("GB2312", gb2312_grid());
  const Chart big5 = read_chart("BIG5", big5_grid());

  // The answers the table is built to give.
  std::map<Code, Code> forward;  // GB to BIG5
  for (const auto& [code, u] : gb.to_unicode)
    if (const auto target = first_in(big5, traditional_forms(src, u))) forward[code] = *target;
  std::map<Code, Code> reverse;  // BIG5 to GB
  for (const auto& [code, t] : big5.to_unicode)
    if (const auto target = first_in(gb, simplified_forms(src, t))) reverse[code] = *target;

  // Each GB code's BIG5 codes: its forward answer first, then every BIG5 code
  // that maps back to it, four to a record.
  std::map<Code, std::vector<Code>> members;
  for (const auto& [code, target] : forward) members[code].push_back(target);
  for (const auto& [code, target] : reverse) {
    auto& list = members[target];
    if (list.empty() || list.front() != code) list.push_back(code);
  }

  // A GB code whose forward answer maps back to another GB code comes after
  // that code's records, or the reverse lookup would meet it first.
  std::vector<Code> order;
  std::set<Code> placed, visiting;
  std::function<void(Code)> place = [&](Code code) {
    if (placed.count(code) || visiting.count(code)) return;  // a cycle cannot be kept
    visiting.insert(code);
    if (const auto f = forward.find(code); f != forward.end()) {
      if (const auto r = reverse.find(f->second); r != reverse.end() && r->second != code)
        if (members.count(r->second)) place(r->second);
    }
    visiting.erase(code);
    placed.insert(code);
    order.push_back(code);
  };
  for (const auto& entry : members) place(entry.first);

  std::vector<Code> words;
  for (const Code code : order) {
    const auto& list = members[code];
    for (std::size_t i = 0; i < list.size(); i += 4) {
      words.push_back(zt::kNoCharacter);
      words.push_back(code);
      for (std::size_t k = i; k < std::min(list.size(), i + 4); ++k) {
        if (list[k] == zt::kNoCharacter || code == zt::kNoCharacter) {
          std::cerr << "gen_gb2big: a chart gave the code 0xFFFF\n";  // it would read as a marker
          return 1;
        }
        words.push_back(list[k]);
      }
    }
  }
  words.push_back(zt::kNoCharacter);  // the end marker
  words.push_back(zt::kNoCharacter);

  std::string bytes;
  for (const Code word : words) bytes += two_bytes(word);
  {
    std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "gen_gb2big: cannot write " << argv[5] << "\n";
      return 1;
    }
  }

  // Coverage, through XLATE's own lookups on what was written.
  xlate::G2BCODE table;
  table.load(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  int gb_hanzi = 0, gb_hanzi_mapped = 0, gb_symbols = 0, gb_symbols_mapped = 0, forward_kept = 0;
  std::vector<Code> gb_missing;
  for (const auto& [code, u] : gb.to_unicode) {
    const bool hanzi = code >= 0xB0A1;
    (hanzi ? gb_hanzi : gb_symbols)++;
    Code c = code;
    if (table.G2B(c) == 0) {
      (hanzi ? gb_hanzi_mapped : gb_symbols_mapped)++;
      if (forward.count(code) && forward[code] == c) forward_kept++;
    } else {
      gb_missing.push_back(code);
    }
  }
  int big5_total = 0, big5_reached = 0, reverse_kept = 0;
  for (const auto& [code, t] : big5.to_unicode) {
    big5_total++;
    Code c = code;
    if (table.B2G(c) == 0) {
      big5_reached++;
      if (reverse.count(code) && reverse[code] == c) reverse_kept++;
    }
  }
  const int gb_mapped = gb_hanzi_mapped + gb_symbols_mapped;
  std::cout << "GB2BIG.TAB: " << bytes.size() << " bytes, " << order.size() << " GB codes in "
            << std::count(words.begin(), words.end(), zt::kNoCharacter) - 2 << " records\n"
            << "GB characters mapped: " << gb_mapped << " of " << gb_hanzi + gb_symbols
            << " (hanzi " << gb_hanzi_mapped << " of " << gb_hanzi << ", symbols "
            << gb_symbols_mapped << " of " << gb_symbols
            << "); substitutes: " << gb_hanzi + gb_symbols - gb_mapped << "\n"
            << "BIG5 characters reachable: " << big5_reached << " of " << big5_total
            << "; substitutes: " << big5_total - big5_reached << "\n"
            << "answers as chosen: GB to BIG5 " << forward_kept << " of " << forward.size()
            << ", BIG5 to GB " << reverse_kept << " of " << reverse.size() << "\n";
  std::cout << "GB codes without a BIG5 form:";
  for (const Code code : gb_missing) std::cout << ' ' << hex(code);
  std::cout << "\n";
  return 0;
}
