// Generates GB2BIG.TAB, the GB-BIG5 code table of XLATE, from public character
// data, and beside it a text dump of every answer with the source that gave
// it. regenerate.sh beside this file is the one command that runs it:
//
//   gen_gb2big ST.txt TS.txt TWVariants.txt TWVariantsRev.txt
//              STPhrases.txt TSPhrases.txt Unihan_Variants.txt
//              Unihan_Readings.txt UnicodeData.txt use.txt OUT.TAB OUT.txt
//
// (OpenCC's character and phrase dictionaries as opencc_dict writes them as
// text, three files of the Unicode Character Database, and use.txt: a word
// list with the words' frequencies and their conversions by OpenCC's phrase
// dictionaries, see use_counts.h.) The code charts are the system's iconv:
// GB2312, BIG5, and BIG5-HKSCS for BIG5's extension block C6A1-C8FE, which
// plain BIG5 reads as private-use characters.
//
// Each character is given its counterpart by the first source that has one,
// in this order (a later source never changes an earlier answer):
//  1. OpenCC: the traditional forms (their Taiwan variants first), or the
//     simplified forms (Taiwan variants undone first); else the character
//     itself, or a simplified character one of whose traditional forms it is;
//     two marks that the charts number differently (middle dot, dash);
//  2. the same, with BIG5's extension block (kana, Cyrillic, numbered signs);
//  3. Unihan's variants (traditional and simplified, Z, and the semantic ones
//     that mean the same, see meanings.h);
//  4. the other presentation forms of the character (small, vertical,
//     full-width, half-width);
//  5. near-equivalent marks and box-drawing pieces of the same shape;
//  6. a GB character that is still without one takes the first BIG5
//     character that maps back to it.
// Where a source gives several different characters, the one most often right
// in real text wins (use.txt's counts, recorded beside the answer in the
// dump); on a tie, or with no count, the first in the source's order.
// The records come in an order in which the scan of the lookups finds exactly
// those answers: one GB code's BIG5 characters in records of at most four, and
// the record holding a BIG5 code's own answer before any record that names
// that code first for another GB code. It prints its coverage, measured by
// XLATE's own lookups on the result.
#include <algorithm>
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

#include "candidates.h"
#include "char_data.h"
#include "charcodes.h"
#include "charts.h"
#include "g2b_code.h"

namespace {

using gen_gb2big::Candidates;
using gen_gb2big::Chart;
using gen_gb2big::Sources;
using zt::Code;

struct Answer {
  Code code;
  std::string source;
  std::string evidence;  // how often each answer was the right one, where there was a choice
};
using Answers = std::map<Code, Answer>;

std::string hex(Code code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "gen_gb2big: " << message << "\n";
  std::exit(1);
}

template <typename T>
T need(std::optional<T> value, const std::string& path) {
  if (!value) fail("cannot read " + path);
  return std::move(*value);
}

Chart need_chart(const char* charset, const std::vector<Code>& codes) {
  auto chart = gen_gb2big::read_chart(charset, codes);
  if (!chart) fail(std::string("iconv does not know ") + charset);
  return std::move(*chart);
}

struct Charts {
  Chart gb, big5, big5_extended;
  std::set<Code> extension;  // the BIG5 codes that BIG5-HKSCS reads
};

Charts read_charts() {
  Charts charts{need_chart("GB2312", gen_gb2big::gb2312_grid()),
                need_chart("BIG5", gen_gb2big::big5_grid()),
                {},
                {}};
  std::vector<Code> block;
  for (const Code code : gen_gb2big::big5_grid())
    if (gen_gb2big::in_extension(code)) block.push_back(code);
  const Chart hkscs = need_chart("BIG5-HKSCS", block);
  charts.big5_extended = gen_gb2big::overlay(charts.big5, hkscs);
  for (const auto& entry : hkscs.to_unicode)
    if (charts.big5.to_unicode.count(entry.first)) charts.extension.insert(entry.first);
  return charts;
}

using CandidatesOf = std::function<Candidates(const Sources&, char32_t)>;

// One source's answers for the characters of `from` that have none yet: of
// several, the one most often right in real text.
void fill(Answers& answers, const std::map<Code, char32_t>& from, const Chart& to,
          const Sources& src, const CandidatesOf& candidates_of, const gen_gb2big::Counts& use) {
  for (const auto& [code, c] : from) {
    if (answers.count(code)) continue;
    const auto counts = use.find(c);
    if (const auto found = gen_gb2big::most_used_in(
            to, candidates_of(src, c), counts == use.end() ? nullptr : &counts->second))
      answers[code] = {found->code, found->source, found->evidence};
  }
}

struct Choice {
  Answers forward;  // GB to BIG5
  Answers reverse;  // BIG5 to GB
};

Choice choose(const Sources& src, const Charts& charts) {
  Choice choice;
  // 1. OpenCC and the plain charts: what the table has always answered.
  fill(choice.forward, charts.gb.to_unicode, charts.big5, src, gen_gb2big::opencc_traditional,
       src.use.forward);
  fill(choice.reverse, charts.big5.to_unicode, charts.gb, src, gen_gb2big::opencc_simplified,
       src.use.reverse);
  // 2. to 5., with BIG5's extension block read.
  const std::vector<std::pair<CandidatesOf, CandidatesOf>> stages = {
      {gen_gb2big::opencc_traditional, gen_gb2big::opencc_simplified},
      {gen_gb2big::unihan_traditional, gen_gb2big::unihan_simplified},
      {gen_gb2big::presentation_forms, gen_gb2big::presentation_forms},
      {gen_gb2big::near_marks_gb_to_big5, gen_gb2big::near_marks_big5_to_gb},
  };
  for (const auto& [traditional, simplified] : stages) {
    fill(choice.forward, charts.gb.to_unicode, charts.big5_extended, src, traditional,
         src.use.forward);
    fill(choice.reverse, charts.big5_extended.to_unicode, charts.gb, src, simplified,
         src.use.reverse);
  }
  // 6. The first BIG5 character that maps back.
  for (const auto& [code, answer] : choice.reverse)
    if (!choice.forward.count(answer.code))
      choice.forward[answer.code] = {code, "back:" + answer.source, ""};
  // The source names the extension block where its character was read there.
  for (auto& [code, answer] : choice.forward)
    if (charts.extension.count(answer.code)) answer.source = "hkscs:" + answer.source;
  for (auto& [code, answer] : choice.reverse)
    if (charts.extension.count(code)) answer.source = "hkscs:" + answer.source;
  return choice;
}

// The table's words: records in an order whose scan gives the chosen answers.
std::vector<Code> records(const Choice& choice, std::size_t& gb_codes) {
  // Each GB code's BIG5 codes: its forward answer first, then every BIG5 code
  // that maps back to it, four to a record.
  std::map<Code, std::vector<Code>> members;
  for (const auto& [code, answer] : choice.forward) members[code].push_back(answer.code);
  for (const auto& [code, answer] : choice.reverse) {
    auto& list = members[answer.code];
    if (list.empty() || list.front() != code) list.push_back(code);
  }

  // A GB code whose forward answer maps back to another GB code comes after
  // that code's records, or the reverse lookup would meet it first.
  std::vector<Code> order;
  std::set<Code> placed, visiting;
  std::function<void(Code)> place = [&](Code code) {
    if (placed.count(code) || visiting.count(code)) return;  // a cycle cannot be kept
    visiting.insert(code);
    if (const auto f = choice.forward.find(code); f != choice.forward.end()) {
      const auto r = choice.reverse.find(f->second.code);
      if (r != choice.reverse.end() && r->second.code != code && members.count(r->second.code))
        place(r->second.code);
    }
    visiting.erase(code);
    placed.insert(code);
    order.push_back(code);
  };
  for (const auto& entry : members) place(entry.first);
  gb_codes = order.size();

  std::vector<Code> words;
  for (const Code code : order) {
    const auto& list = members[code];
    for (std::size_t i = 0; i < list.size(); i += 4) {
      words.push_back(zt::kNoCharacter);
      words.push_back(code);
      for (std::size_t k = i; k < std::min(list.size(), i + 4); ++k) {
        if (list[k] == zt::kNoCharacter || code == zt::kNoCharacter)
          fail("a chart gave the code 0xFFFF");  // it would read as a marker
        words.push_back(list[k]);
      }
    }
  }
  words.push_back(zt::kNoCharacter);  // the end marker
  words.push_back(zt::kNoCharacter);
  return words;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) fail("cannot write " + path);
}

std::string shown(char32_t c) {
  if (c >= 0xE000 && c <= 0xF8FF) return "<U+" + hex(static_cast<Code>(c)) + ">";  // private use
  return gen_gb2big::encode_utf8(c);
}

std::string with_evidence(const Answer& answer) {
  return answer.evidence.empty() ? answer.source : answer.source + "  " + answer.evidence;
}

// What XLATE's lookups give on the table, with the source of each answer.
std::string dump(const xlate::G2BCODE& table, const Choice& choice, const Charts& charts) {
  std::ostringstream out;
  out << "# GB2BIG.TAB's answers as XLATE's lookups give them, each with the source\n"
         "# that gave it. Made by tools/gen_gb2big/regenerate.sh with the data of\n"
         "# GB2BIG.versions; see gen_gb2big.cpp for the order of the sources.\n"
         "#   opencc:ST, :TW, :TS, :TWRev   OpenCC's character dictionaries\n"
         "#   opencc:TS-inverse, :ST-inverse   a character OpenCC maps the other way\n"
         "#   same      the same Unicode character in both charts\n"
         "#   same-mark, near-mark   a mark the charts give different code points\n"
         "#   hkscs:    the BIG5 character is read in the extension block C6A1-C8FE\n"
         "#   unihan:FIELD   Unihan's variant field (+ what maps that variant on)\n"
         "#   unicode:FROM>TO   presentation forms (small, vertical, wide, narrow, base)\n"
         "#   box:LINES   a box-drawing piece of the same shape in other lines\n"
         "#   back:     a GB character taking the first BIG5 character that maps to it\n"
         "#   none      no counterpart: the white square\n"
         "#   use:      where the sources gave several answers, each with the number of\n"
         "#             times it was the right one in real text (use.txt), the chosen first\n"
         "# direction code char  code char  source\n";
  for (const auto& [code, c] : charts.gb.to_unicode) {
    Code answer = code;
    out << "GB>BIG5 " << hex(code) << ' ' << shown(c) << "  ";
    if (table.G2B(answer) == 0)
      out << hex(answer) << ' ' << shown(charts.big5_extended.to_unicode.at(answer)) << "  "
          << with_evidence(choice.forward.at(code)) << "\n";
    else
      out << "none\n";
  }
  for (const auto& [code, c] : charts.big5_extended.to_unicode) {
    Code answer = code;
    out << "BIG5>GB " << hex(code) << ' ' << shown(c) << "  ";
    if (table.B2G(answer) == 0)
      out << hex(answer) << ' ' << shown(charts.gb.to_unicode.at(answer)) << "  "
          << with_evidence(choice.reverse.at(code)) << "\n";
    else
      out << "none\n";
  }
  return out.str();
}

// The first word of a source name ("opencc", "hkscs", "unihan", ...).
std::string family(const std::string& source) {
  std::string name = source.substr(0, source.find(':'));
  if (name == "hkscs") return "hkscs:" + family(source.substr(6));
  return name;
}

void report(const xlate::G2BCODE& table, const Choice& choice, const Charts& charts,
            std::size_t bytes, std::size_t gb_codes, std::size_t records) {
  int gb_hanzi = 0, gb_hanzi_mapped = 0, gb_symbols = 0, gb_symbols_mapped = 0, round_trips = 0;
  std::map<std::string, int> forward_by, reverse_by;
  std::vector<Code> gb_missing;
  for (const auto& [code, u] : charts.gb.to_unicode) {
    const bool hanzi = code >= 0xB0A1;
    (hanzi ? gb_hanzi : gb_symbols)++;
    Code c = code;
    if (table.G2B(c) == 0) {
      (hanzi ? gb_hanzi_mapped : gb_symbols_mapped)++;
      forward_by[family(choice.forward.at(code).source)]++;
      if (hanzi && table.B2G(c) == 0 && c == code) round_trips++;
    } else {
      gb_missing.push_back(code);
    }
  }
  int big5_total = 0, big5_reached = 0;
  for (const auto& [code, t] : charts.big5_extended.to_unicode) {
    big5_total++;
    Code c = code;
    if (table.B2G(c) == 0) {
      big5_reached++;
      reverse_by[family(choice.reverse.at(code).source)]++;
    }
  }
  const int gb_mapped = gb_hanzi_mapped + gb_symbols_mapped;
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f", 100.0 * round_trips / gb_hanzi);
  std::cout << "GB2BIG.TAB: " << bytes << " bytes, " << gb_codes << " GB codes in " << records
            << " records\n"
            << "GB characters mapped: " << gb_mapped << " of " << gb_hanzi + gb_symbols
            << " (hanzi " << gb_hanzi_mapped << " of " << gb_hanzi << ", symbols "
            << gb_symbols_mapped << " of " << gb_symbols
            << "); substitutes: " << gb_hanzi + gb_symbols - gb_mapped << "\n"
            << "BIG5 characters reachable: " << big5_reached << " of " << big5_total
            << "; substitutes: " << big5_total - big5_reached << "\n"
            << "GB hanzi back unchanged through BIG5: " << round_trips << " of " << gb_hanzi << " ("
            << percent << "%)\n";
  std::cout << "GB to BIG5 by source:";
  for (const auto& [name, count] : forward_by) std::cout << ' ' << name << ' ' << count;
  std::cout << "\nBIG5 to GB by source:";
  for (const auto& [name, count] : reverse_by) std::cout << ' ' << name << ' ' << count;
  std::cout << "\nGB codes without a BIG5 form:";
  for (const Code code : gb_missing) std::cout << ' ' << hex(code);
  std::cout << "\n";
}

// Every chosen answer is what the lookups give, or the record order failed.
void verify(const xlate::G2BCODE& table, const Choice& choice) {
  int wrong = 0;
  for (const auto& [code, answer] : choice.forward) {
    Code c = code;
    if (table.G2B(c) != 0 || c != answer.code) ++wrong;
  }
  for (const auto& [code, answer] : choice.reverse) {
    Code c = code;
    if (table.B2G(c) != 0 || c != answer.code) ++wrong;
  }
  if (wrong > 0) fail(std::to_string(wrong) + " chosen answers cannot be kept by the record order");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 13) {
    std::cerr << "usage: gen_gb2big ST.txt TS.txt TWVariants.txt TWVariantsRev.txt "
                 "STPhrases.txt TSPhrases.txt Unihan_Variants.txt Unihan_Readings.txt "
                 "UnicodeData.txt use.txt OUT.TAB OUT.txt\n";
    return 2;
  }
  Sources src;
  src.st = need(gen_gb2big::read_opencc_dict(argv[1]), argv[1]);
  src.ts = need(gen_gb2big::read_opencc_dict(argv[2]), argv[2]);
  src.tw = need(gen_gb2big::read_opencc_dict(argv[3]), argv[3]);
  src.tw_rev = need(gen_gb2big::read_opencc_dict(argv[4]), argv[4]);
  for (const int phrases : {5, 6}) {
    const auto pairs = need(gen_gb2big::read_opencc_pairs(argv[phrases]), argv[phrases]);
    src.related.insert(pairs.begin(), pairs.end());
  }
  src.unihan = need(gen_gb2big::read_unihan_variants(argv[7]), argv[7]);
  const auto marked = need(gen_gb2big::read_marked_same(argv[7]), argv[7]);
  src.related.insert(marked.begin(), marked.end());
  src.readings = need(gen_gb2big::read_readings(argv[8]), argv[8]);
  src.unicode = need(gen_gb2big::read_unicode_data(argv[9]), argv[9]);
  src.use = need(gen_gb2big::read_use(argv[10]), argv[10]);
  gen_gb2big::complete(src);
  const Charts charts = read_charts();

  const Choice choice = choose(src, charts);
  std::size_t gb_codes = 0;
  const std::vector<Code> words = records(choice, gb_codes);
  std::string bytes;
  for (const Code word : words) {
    bytes.push_back(static_cast<char>(zt::high_byte(word)));
    bytes.push_back(static_cast<char>(zt::low_byte(word)));
  }

  // Coverage, through XLATE's own lookups on what is written.
  xlate::G2BCODE table;
  table.load(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  verify(table, choice);
  write_file(argv[11], bytes);
  write_file(argv[12], dump(table, choice, charts));
  const auto markers =
      static_cast<std::size_t>(std::count(words.begin(), words.end(), zt::kNoCharacter));
  report(table, choice, charts, bytes.size(), gb_codes, markers - 2);
  return 0;
}
