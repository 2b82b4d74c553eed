#include "command_line_form.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "chained_coders.h"
#include "cleanup.h"
#include "coder_pump.h"
#include "command_line_options.h"
#include "exit_codes.h"
#include "file_cutter.h"
#include "files.h"
#include "filter_messages.h"
#include "g2b_code.h"
#include "gb_big5_loops.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "plain_coders.h"
#include "unicode_codecs.h"
#include "ztx_document.h"

namespace xlate {
namespace {

using zt::InputFile;
using zt::OutputFile;

constexpr std::string_view kTry = "Try 'XLATE --help' for more information.\n";

// "XLATE: NAME: reason" on standard error.
void complain(const std::string& name, const std::string& reason) {
  zt::complain("XLATE", name, reason);
}

using zt::reason_of;

std::string shown(const std::string& name) {
  return zt::shown_name(name);
}

// The set whose codes a conversion looks up, for the messages.
std::string_view target_set(TextKind to) {
  switch (to) {
    case TextKind::Big5:
      return "BIG5";
    case TextKind::Utf8:
      return "Unicode";
    default:
      return "GB 2312";
  }
}

// What a conversion gives besides its bytes.
struct Outcome {
  bool read_ok = true;
  Misses misses;
  bool exact_offsets = true;
  InputKind document = InputKind::ZtxBinary;  // what a document's header said
};

// The table, opened once for all the files of a run.
class Table {
 public:
  const G2BCODE* get() {
    if (!tried_) {
      tried_ = true;
      auto table = std::make_unique<G2BCODE>();
      if (table->GetPtr() == 0) table_ = std::move(table);
    }
    return table_.get();
  }

 private:
  bool tried_ = false;
  std::unique_ptr<G2BCODE> table_;
};

// One conversion: which, and how.
struct Route {
  TextKind from;
  TextKind to;
  bool keep_line_ends;
  bool soft_breaks;
  bool strict;
};

// How many of the pump's workers a conversion takes: one for a strict run
// (it looks for the first character in order) and for a file of one block
// (a helper thread could take longer to start on a busy machine than the
// whole conversion), else as many as the pump gives.
std::size_t workers_for(const std::string& in_name, bool strict) {
  const auto size = zt::regular_file_size(in_name);
  return strict || (size && *size <= kPumpBlockSize) ? 1 : pump_workers();
}

template <class Coder>
Outcome convert(InputFile& in, OutputFile& out, Coder& coder, std::size_t workers) {
  Outcome outcome;
  outcome.read_ok = pump(in, out, coder, workers);
  if constexpr (Counting<Coder>) {
    outcome.misses = coder.misses();
    outcome.exact_offsets = counts_its_input<Coder>();
  }
  if constexpr (requires { coder.kind(); }) outcome.document = coder.kind();
  return outcome;
}

// Calls use(coder) with the coder of the route (nullopt when the route needs
// the table and there is none).
template <class Use>
std::optional<Outcome> with_coder(const Route& r, Table& table, Use&& use) {
  const auto gb_to_big5 = [&](const G2BCODE& t, bool ztx) {
    return Counted<GbToBig5>(GbToBig5(t, ztx), t, Counted<GbToBig5>::Way::GbToBig5, ztx, r.strict);
  };
  const auto gb_to_hz = [&](auto before) -> std::optional<Outcome> {
    if (r.soft_breaks) return use(Chain(std::move(before), HzWithSoftBreaks{}));
    return use(Chain(std::move(before), CVTCODE(false)));
  };
  const auto big5_to = [&](const G2BCODE& t, auto after) -> std::optional<Outcome> {
    if (r.keep_line_ends) return after(Big5ToGbKeepingLineEnds(t, r.strict));
    return after(
        Counted<Big5ToGb>(Big5ToGb(t), t, Counted<Big5ToGb>::Way::Big5ToGb, false, r.strict));
  };
  const bool needs_table = (r.to == TextKind::Big5 && r.from != TextKind::Utf8) ||
                           (r.from == TextKind::Big5 && r.to != TextKind::Utf8);
  const G2BCODE* t = needs_table ? table.get() : nullptr;
  if (needs_table && t == nullptr) return std::nullopt;

  switch (r.from) {
    case TextKind::Hz:
      if (r.to == TextKind::Gb) return use(HzDecoder{});
      if (r.to == TextKind::Big5) return use(Chain(HzDecoder{}, gb_to_big5(*t, false)));
      return use(Chain(HzDecoder{}, TwoByteToUtf8(TwoByteSet::Gb, r.strict)));
    case TextKind::Gb:
      if (r.to == TextKind::Hz) {
        if (r.soft_breaks) return use(HzWithSoftBreaks{});
        return use(CVTCODE(false));
      }
      if (r.to == TextKind::Big5) return use(gb_to_big5(*t, false));
      return use(TwoByteToUtf8(TwoByteSet::Gb, r.strict));
    case TextKind::Big5:
      if (r.to == TextKind::Utf8) return use(TwoByteToUtf8(TwoByteSet::Big5, r.strict));
      if (r.to == TextKind::Gb)
        return big5_to(*t, [&](auto coder) { return use(std::move(coder)); });
      return big5_to(*t, [&](auto coder) { return gb_to_hz(std::move(coder)); });
    case TextKind::Utf8:
      if (r.to == TextKind::Big5) return use(Utf8ToTwoByte(TwoByteSet::Big5, r.strict));
      if (r.to == TextKind::Gb) return use(Utf8ToTwoByte(TwoByteSet::Gb, r.strict));
      return gb_to_hz(Utf8ToTwoByte(TwoByteSet::Gb, r.strict));
    case TextKind::Ztx:
      if (r.to == TextKind::Hz) {
        if (r.soft_breaks) return use(AfterHeader(Chain(ZtxToGb{}, HzWithSoftBreaks{})));
        return use(AfterHeader(CVTCODE(true)));
      }
      if (r.to == TextKind::Gb) return use(AfterHeader(ZtxToGb{}));
      if (r.to == TextKind::Big5) return use(AfterHeader(gb_to_big5(*t, true), false));
      return use(AfterHeader(Chain(ZtxToGb{}, TwoByteToUtf8(TwoByteSet::Gb, r.strict))));
  }
  return std::nullopt;
}

struct Output {
  std::optional<OutputFile> file;
};

// The output: standard output; a new name written in place (as cat writes
// it; removed again if the run fails); an existing one replaced through a
// temporary beside it once the conversion is complete.
Output open_output(const std::string& name, const InputFile& in, bool no_clobber) {
  if (name == "-") return {OutputFile::standard_output()};
  const bool exists = zt::file_exists(name);
  if (no_clobber && exists) {
    complain(name, "exists (not replaced: --no-clobber)");
    return {};
  }
  errno = 0;
  auto out = OutputFile::create_apart_from(name, OutputFile::Mode::NewOrReplace, in);
  const int error = errno;
  Output output{std::move(out.file)};
  if (out.is_input) complain(name, "is the input file");
  if (!output.file && !out.is_input) complain(name, "cannot write: " + reason_of(error, "refused"));
  return output;
}

// Copies what the spool holds, from its start, to standard output.
bool copy_to_standard_output(const zt::SpoolFile& spool) {
  auto in = spool.reader();
  if (!in) return false;
  OutputFile out = OutputFile::standard_output();
  for (auto block = in->next_block(); !block.empty(); block = in->next_block()) {
    out.write_through(block);
  }
  return !in->failed() && out.commit();
}

struct Settings {
  Route route;
  bool quiet;
  bool no_clobber;
  std::optional<int> entry;  // -e N: the kind is told from the input, as the menu tells it
};

// The route of menu entry N for an input whose first bytes are these.
Route entry_route(int entry, InputKind kind, const Route& options) {
  Route r = options;
  const TextKind text = kind == InputKind::ZtxBinary ? TextKind::Ztx : TextKind::Gb;
  switch (entry) {
    case 0:
      r.from = TextKind::Hz, r.to = TextKind::Gb;
      break;
    case 1:
      r.from = text, r.to = TextKind::Hz;
      break;
    case 2:
      r.from = text, r.to = TextKind::Big5;
      break;
    default:
      r.from = TextKind::Big5, r.to = TextKind::Gb;
      break;
  }
  return r;
}

// Converts one input into one output; false (after its message) on failure.
bool convert_file(const std::string& in_name, const std::string& out_name, const Settings& s,
                  Table& table) {
  auto in = zt::open_filter_input("XLATE", in_name);
  if (!in) return false;
  Route route = s.route;
  // -e N: the first bytes tell a document from text, as at the menu; they
  // are fed to the coder again (a pipe cannot go back).
  unsigned char head[4] = {};
  std::size_t head_size = 0;
  if (s.entry) {
    head_size = in->read(head);
    const InputKind kind = input_kind({head, head_size});
    if (kind == InputKind::ZtxAscii) {
      complain(shown(in_name), "a ZTX ASCII document: save it as a binary document first");
      return false;
    }
    route = entry_route(*s.entry, kind, s.route);
  }
  // A strict run to standard output holds its output back until it is done.
  const bool held_back = route.strict && out_name == "-";
  std::optional<zt::SpoolFile> held;
  Output opened;
  if (held_back) {
    held = zt::SpoolFile::make();
    if (held) opened.file = held->writer();
    if (!held) complain("standard output", "no temporary file: " + reason_of(errno, ""));
  } else {
    opened = open_output(out_name, *in, s.no_clobber);
  }
  std::optional<OutputFile>& out = opened.file;
  if (!out) return false;
  const std::span<const unsigned char> first_bytes(head, head_size);
  const std::size_t workers = workers_for(in_name, route.strict);
  // A file is read again from its start; a pipe's first bytes are fed again.
  const bool read_again = s.entry && zt::regular_file_size(in_name) && in->seek(0);
  const auto outcome = with_coder(route, table, [&](auto coder) {
    if (!s.entry || read_again) return convert(*in, *out, coder, workers);
    AfterHead with_head(std::move(coder), first_bytes);
    return convert(*in, *out, with_head, workers);
  });
  const auto fail = [&](const std::string& name, const std::string& reason) {
    complain(name, reason);
    return false;  // the output is dropped with its temporary
  };
  if (!outcome) return fail("GB2BIG.TAB", "cannot be found or read");
  if (!outcome->read_ok) return fail(shown(in_name), "read error");
  if (route.from == TextKind::Ztx && outcome->document != InputKind::ZtxBinary) {
    return fail(shown(in_name), outcome->document == InputKind::ZtxAscii
                                    ? "a ZTX ASCII document: save it as a binary document first"
                                    : "not a ZTX document");
  }
  const Misses& m = outcome->misses;
  const std::string set(target_set(route.to));
  if (route.strict && m.count != 0) {
    const std::string at = outcome->exact_offsets
                               ? "at byte " + std::to_string(m.first)
                               : "at byte " + std::to_string(m.first) + " of the text as GB";
    return fail(shown(in_name), "no code in " + set + " for the character " + at);
  }
  if (!out->commit()) return fail(out_name == "-" ? "standard output" : out_name, "write error");
  if (held_back && !copy_to_standard_output(*held)) {
    complain("standard output", "write error");
    return false;
  }
  if (!s.quiet) {
    const std::string n = std::to_string(m.count);
    complain(shown(in_name),
             n + (m.count == 1 ? " character" : " characters") + " had no code in " + set);
  }
  return true;
}

// The file's name without its folders, for -d.
std::string base_name(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

int run_cut(const std::string& in_name, const std::string& stem, bool no_clobber,
            const std::optional<std::string>& emptied) {
  errno = 0;
  auto in = InputFile::open(in_name, InputFile::Access::Seekable);
  if (!in) {
    complain(in_name, "cannot open: " + reason_of(errno, "not a regular file (a cut needs one)"));
    return zt::kExitFailed;
  }
  if (piece_hits_input(stem, in_name, in->size())) {
    complain(stem, "a piece would be the input file");
    return zt::kExitFailed;
  }
  // Every piece but the last holds at least the soft limit.
  const std::uint64_t most = in->size() / kPieceSoftLimit + 1;
  for (std::uint64_t k = 1; no_clobber && k <= most; ++k) {
    if (zt::file_exists(piece_name(stem, k))) {
      complain(piece_name(stem, k), "exists (not replaced: --no-clobber)");
      return zt::kExitFailed;
    }
  }
  // -e 4 leaves the output name behind empty, as the menu's entry does.
  if (emptied) {
    auto out = OutputFile::create_apart_from(*emptied, OutputFile::Mode::NewOrReplace, *in);
    if (out.is_input || !out.file || !out.file->commit()) {
      complain(*emptied, out.is_input ? "is the input file" : "cannot write");
      return zt::kExitFailed;
    }
  }
  std::string last;
  switch (cut_file(*in, stem, [&](const std::string& piece) { last = piece; })) {
    case CutResult::Done:
      return zt::kExitOk;
    case CutResult::PieceFailed:
      complain(last.empty() ? piece_name(stem, 1) : last, "cannot write");
      break;
    case CutResult::PieceIsInput:
      complain(last, "is the input file");
      break;
    case CutResult::ReadFailed:
      complain(in_name, "read error");
      break;
  }
  return zt::kExitFailed;
}

}  // namespace

bool starts_command_line_form(std::string_view first_argument) {
  return is_command_line_option(first_argument);
}

int run_command_line_form(int argc, char** argv) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.line) {
    const std::string text = "XLATE: " + parsed.error + "\n" + std::string(kTry);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return zt::kExitUsage;
  }
  const CommandLine& line = *parsed.line;
  if (line.cut) return run_cut(line.names[0], line.names[1], line.no_clobber, std::nullopt);
  if (line.entry == 4) {
    return run_cut(line.names[0], piece_stem(line.names[1]), line.no_clobber, line.names[1]);
  }
  Settings s{{line.from.value_or(TextKind::Gb), line.to.value_or(TextKind::Hz), line.keep_line_ends,
              line.soft_breaks, line.strict},
             line.quiet,
             line.no_clobber,
             line.entry};
  Table table;
  if (!line.folder) {
    const std::string in = line.names.empty() ? "-" : line.names[0];
    const std::string out = line.names.size() < 2 ? "-" : line.names[1];
    return convert_file(in, out, s, table) ? zt::kExitOk : zt::kExitFailed;
  }
  bool all = true;
  for (const std::string& name : line.names) {
    if (name == "-") {
      complain(shown(name), "-d takes files, not standard input");
      all = false;
      continue;
    }
    all = convert_file(name, *line.folder + "/" + base_name(name), s, table) && all;
  }
  return all ? zt::kExitOk : zt::kExitFailed;
}

}  // namespace xlate
