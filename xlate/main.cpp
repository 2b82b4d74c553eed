// XLATE: takes an input and an output name, guards the input and an existing
// output, tells a ZTX document from text, and runs the operation chosen at the
// menu. Every way out has its exit code: 0 when the job is done, 2 after the
// usage text, 1 otherwise.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "banner.h"
#include "coder_pump.h"
#include "command_line_form.h"
#include "console.h"
#include "exit_codes.h"
#include "file_cutter.h"
#include "files.h"
#include "gb_big5.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "keys.h"
#include "menu.h"
#include "program_end.h"
#include "xlate_help.h"
#include "ztx_document.h"

namespace {

using zt::InputFile;
using zt::OutputFile;

constexpr std::string_view kSameNames =
    "Error: Output filename must be different from input filename!";

// A name as given: an argument, or an answer at a prompt.
struct Name {
  std::string text;
  // An answer cut at the answer limit, or holding a NUL byte, names no file:
  // it is refused as an input that cannot be opened or an output that cannot
  // be created, never used shortened.
  bool names_a_file = true;
  bool whole = true;
};

Name from_answer(zt::Line line) {
  const bool has_nul = line.text.find('\0') != std::string::npos;
  return Name{std::move(line.text), !line.cut && !has_nul, !line.cut};
}

struct Names {
  Name oldfile;
  Name newfile;
};

// Both names from the console; an empty answer (or end of input) ends the run.
Names ask_names() {
  Names names;
  zt::say_line("\r\nEnter input filename (ZTX, HZ, BIG5 or GB file):");
  auto line = zt::read_line();
  if (!line || line->text.empty()) zt::end_program(zt::kExitFailed);
  names.oldfile = from_answer(std::move(*line));
  zt::say_line("\r\nEnter output filename to be saved as:");
  line = zt::read_line();
  if (!line || line->text.empty()) zt::end_program(zt::kExitFailed);
  names.newfile = from_answer(std::move(*line));
  return names;
}

// Two names of one file count as identical names.
bool same_names(const Names& names) {
  const Name& a = names.oldfile;
  const Name& b = names.newfile;
  if (a.whole && b.whole && a.text == b.text) return true;
  return a.names_a_file && b.names_a_file && zt::same_file(a.text, b.text);
}

struct OpenFiles {
  InputFile in;
  OutputFile out;
};

// The overwrite question; n, N or no key at all ends the run.
void ask_overwrite(const std::string& name) {
  // Raw before the question shows, so that no key typed after it is echoed.
  const zt::RawTerminal raw;
  zt::say("\r\nFile: " + name + " existed! Do you want to overwrite it?");
  const int key = zt::getcode2();
  if (key == zt::kNoKey || key == 'N' || key == 'n') zt::end_program(zt::kExitFailed);
}

// Opens the output as a new file beside it, to be put in place when the
// conversion is done; a name where no file is yet is made empty now. A file
// that appears there before it is opened gets the question too: whether the
// open finds it there or is kept from making the name by it.
zt::OpenedOutput open_output(const std::string& name, const InputFile& in) {
  bool asked = false;
  if (zt::file_exists(name)) {
    ask_overwrite(name);
    asked = true;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    zt::OpenedOutput out = OutputFile::create_apart_from(name, OutputFile::Mode::Replace, in);
    if (!out.file) return out;
    if (out.file->replaces_a_file()) {
      if (!asked) ask_overwrite(name);
      return out;
    }
    const OutputFile::Emptied made = out.file->make_target_empty();
    if (made == OutputFile::Emptied::Made) return out;
    if (made == OutputFile::Emptied::Failed) return {};
    out.file.reset();  // made for a new name: opened again for the file there
    if (!asked) ask_overwrite(name);
    asked = true;
  }
  return {};  // still changing the second time: a name that cannot be written
}

// Opens the input, asks before an existing output is replaced, and opens the
// output; two names of one file give the error and the prompts again.
OpenFiles open_files(Names& names) {
  for (;;) {
    while (same_names(names)) {
      zt::say_line(kSameNames);
      names = ask_names();
    }
    std::optional<InputFile> in;
    if (names.oldfile.names_a_file)
      in = InputFile::open(names.oldfile.text, InputFile::Access::Seekable);
    if (!in) zt::end_program(zt::kExitFailed, "Input file not found!\n");

    // The name may lead elsewhere now than when it was checked (it may have
    // been changed while the question waited): the open files are compared
    // before anything is written.
    zt::OpenedOutput out;
    if (names.newfile.names_a_file) out = open_output(names.newfile.text, *in);
    if (out.file) return {std::move(*in), std::move(*out.file)};
    if (!out.is_input) zt::end_program(zt::kExitFailed, "Disk error! Can not write file.\n");
    zt::say_line(kSameNames);
    names = ask_names();
  }
}

// The end of a conversion: its success line (with its line end), if any.
// A conversion cut short by a failed read is written out but never put in
// place: the old output stays.
[[noreturn]] void finish(bool read_ok, OutputFile& out, std::string_view success) {
  if (!(read_ok ? out.commit() : out.finish()))
    zt::end_program(zt::kExitFailed, "Disk error! Can not write file.\n");
  if (!read_ok) zt::end_program(zt::kExitFailed, "Input file not found!\n");
  zt::end_program(zt::kExitOk, success);
}

// The line that names the old pieces a cut has left above its last one.
std::string old_pieces_line(const std::string& stem, const std::vector<std::uint64_t>& left) {
  if (left.empty()) return "";
  if (left.size() == 1)
    return "Old piece " + xlate::piece_name(stem, left[0]) + " is still there.\n";
  return "Old pieces " + xlate::piece_name(stem, left.front()) + " to " +
         xlate::piece_name(stem, left.back()) + " are still there.\n";
}

// Menu entry 4. The output name itself is left empty; the pieces take its
// stem. Where a piece name is there already, one question comes first.
[[noreturn]] void run_cut(InputFile& in, OutputFile& out, const Names& names) {
  const std::string stem = xlate::piece_stem(names.newfile.text);
  // No piece may be written over the input.
  if (xlate::piece_hits_input(stem, names.oldfile.text, in.size())) {
    zt::end_program(zt::kExitFailed, std::string(kSameNames) + "\n");
  }
  // The output name may be a piece name: it has had its own question.
  const auto own = xlate::piece_number(stem, names.newfile.text);
  for (const std::uint64_t k : xlate::pieces_there(stem, 1, xlate::most_pieces(in.size()))) {
    if (k == own) continue;
    ask_overwrite(xlate::piece_name(stem, k));
    zt::say_line("");
    break;
  }
  std::uint64_t written = 0;
  const auto announce = [&](const std::string& piece) {
    ++written;
    zt::say_line("Now writing " + piece + "...");
  };
  switch (xlate::cut_file(in, stem, announce)) {
    case xlate::CutResult::Done:
      break;
    case xlate::CutResult::PieceFailed:
      zt::end_program(zt::kExitFailed, "Can not write file!\n");
    case xlate::CutResult::PieceIsInput:
      zt::end_program(zt::kExitFailed, std::string(kSameNames) + "\n");
    case xlate::CutResult::ReadFailed:
      zt::end_program(zt::kExitFailed, "Input file not found!\n");
  }
  // A piece of that name has taken the output's place.
  const bool output_is_piece = own && *own <= written;
  if (!output_is_piece && !out.commit())
    zt::end_program(zt::kExitFailed, "Disk error! Can not write file.\n");
  std::vector<std::uint64_t> left = xlate::pieces_there(stem, written + 1, xlate::kNoLastPiece);
  std::erase(left, own.value_or(0));
  zt::end_program(zt::kExitOk, old_pieces_line(stem, left));
}

[[noreturn]] void run_operation(xlate::Operation op, InputFile& in, OutputFile& out,
                                bool ztx_document, const Names& names) {
  switch (op) {
    case xlate::Operation::HzToGb: {
      xlate::HzDecoder decoder;
      const bool read_ok = xlate::pump(in, out, decoder);
      finish(read_ok, out, "File is successfully converted!\n");
    }
    case xlate::Operation::ToHz: {
      if (ztx_document && !in.seek(xlate::kZtxHeaderSize))
        zt::end_program(zt::kExitFailed, "Input file not found!\n");
      xlate::CVTCODE cvtcode(ztx_document);
      const bool read_ok = xlate::pump(in, out, cvtcode);
      finish(read_ok, out, "\r\nFile has been converted!\n");
    }
    case xlate::Operation::ToBig5:
    case xlate::Operation::Big5ToGb: {
      const bool converted = op == xlate::Operation::ToBig5
                                 ? xlate::run_gb_to_big5(in, out, ztx_document)
                                 : xlate::run_big5_to_gb(in, out);
      if (!converted) {
        zt::say_line("\r\nData file not found!");
        zt::end_program(zt::kExitFailed);
      }
      finish(!in.failed(), out, "");
    }
    case xlate::Operation::Cut:
      run_cut(in, out, names);
  }
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (!zt::keep_standard_descriptors()) return zt::kExitFailed;
  zt::Arguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  if (const auto code = zt::answer_help_or_version(argc, argv, xlate::kProgramInfo)) return *code;
  if (argc > 1 && xlate::starts_command_line_form(argv[1]))
    return xlate::run_command_line_form(argc, argv);
  zt::say_line("XLATE.EXE Version 2.0 -- " + std::string(zt::kMakerNotice));
  zt::say_line("");
  if (argc != 3 && argc != 1) {
    zt::say_line("USAGE: XLATE oldfile newfile");
    zt::say_line("Example: XLATE lett.old lett.new");
    zt::flush_console();
    return zt::kExitUsage;
  }

  Names names = argc == 3 ? Names{{argv[1]}, {argv[2]}} : ask_names();
  auto [in, out] = open_files(names);

  unsigned char head[4] = {};
  const std::size_t got = in.read(head);
  const xlate::InputKind kind = xlate::input_kind({head, got});
  if (in.failed()) zt::end_program(zt::kExitFailed, "Input file not found!\n");
  if (kind == xlate::InputKind::ZtxAscii) {
    zt::say_line("Error: Input file is a ZTX ASCII file!");
    zt::say_line("Use old version of ZTX to open then save it as a binary file before converting.");
    zt::end_program(zt::kExitFailed);
  }
  if (!in.seek(0)) zt::end_program(zt::kExitFailed, "Input file not found!\n");

  std::optional<xlate::Operation> op;
  while (!op) {
    zt::say(xlate::kMenuText);
    const auto answer = zt::read_line();
    if (!answer) zt::end_program(zt::kExitFailed, "\n");
    op = xlate::menu_choice(answer->text, answer->cut);
  }
  zt::say_line("Working...");
  run_operation(*op, in, out, kind == xlate::InputKind::ZtxBinary, names);
}
