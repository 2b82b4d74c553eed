// XLATE: takes an input and an output name, guards the input and an existing
// output, tells a ZTX document from text, and runs the operation chosen at the
// menu. Every way out has its exit code: 0 when the job is done, 2 after the
// usage text, 1 otherwise.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "banner.h"
#include "coder_pump.h"
#include "console.h"
#include "exit_codes.h"
#include "file_cutter.h"
#include "files.h"
#include "gb_big5.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "keys.h"
#include "menu.h"
#include "xlate_help.h"
#include "ztx_document.h"

namespace {

using zt::InputFile;
using zt::OutputFile;

[[noreturn]] void fail(std::string_view message) {
  zt::say_line(message);
  std::exit(zt::kExitFailed);
}

[[noreturn]] void end_quietly() {
  zt::flush_console();
  std::exit(zt::kExitFailed);
}

struct Names {
  std::string oldfile;
  std::string newfile;
};

// Both names from the console; an empty answer (or end of input) ends the run.
Names ask_names() {
  Names names;
  zt::say_line("\r\nEnter input filename (ZTX, HZ, BIG5 or GB file):");
  auto line = zt::read_line();
  if (!line || line->empty()) end_quietly();
  names.oldfile = std::move(*line);
  zt::say_line("\r\nEnter output filename to be saved as:");
  line = zt::read_line();
  if (!line || line->empty()) end_quietly();
  names.newfile = std::move(*line);
  return names;
}

// Two names of one file count as identical names.
bool same_names(const Names& names) {
  return names.oldfile == names.newfile || zt::same_file(names.oldfile, names.newfile);
}

[[noreturn]] void finish(bool read_ok, OutputFile& out, std::string_view success) {
  if (!out.commit()) fail("Disk error! Can not write file.");
  if (!read_ok) fail("Input file not found!");
  if (!success.empty()) zt::say_line(success);
  zt::flush_console();
  std::exit(zt::kExitOk);
}

[[noreturn]] void run_operation(xlate::Operation op, InputFile& in, OutputFile& out,
                                bool ztx_document, const Names& names) {
  switch (op) {
    case xlate::Operation::HzToGb: {
      xlate::HzDecoder decoder;
      const bool read_ok = xlate::pump(in, out, decoder);
      finish(read_ok, out, "File is successfully converted!");
    }
    case xlate::Operation::ToHz: {
      if (ztx_document && !in.seek(xlate::kZtxHeaderSize)) fail("Input file not found!");
      xlate::CVTCODE cvtcode(ztx_document);
      const bool read_ok = xlate::pump(in, out, cvtcode);
      finish(read_ok, out, "\r\nFile has been converted!");
    }
    case xlate::Operation::ToBig5:
    case xlate::Operation::Big5ToGb: {
      const bool converted = op == xlate::Operation::ToBig5
                                 ? xlate::run_gb_to_big5(in, out, ztx_document)
                                 : xlate::run_big5_to_gb(in, out);
      if (!converted) {
        out.commit();
        end_quietly();
      }
      finish(!in.failed(), out, "");
    }
    case xlate::Operation::Cut: {
      // The output name itself stays behind empty; the pieces take its stem.
      if (!out.commit()) fail("Disk error! Can not write file.");
      const std::string stem = xlate::piece_stem(names.newfile);
      // No piece may be written over the input.
      if (xlate::piece_hits_input(stem, names.oldfile, in.size())) {
        fail("Error: Output filename must be different from input filename!");
      }
      switch (xlate::cut_file(in, stem)) {
        case xlate::CutResult::Done:
          zt::flush_console();
          std::exit(zt::kExitOk);
        case xlate::CutResult::PieceFailed:
          fail("Can not write file!");
        case xlate::CutResult::ReadFailed:
          fail("Input file not found!");
      }
      fail("Can not write file!");
    }
  }
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = zt::answer_help_or_version(argc, argv, xlate::kProgramInfo)) return *code;
  zt::say_line("XLATE.EXE Version 2.0 -- " + std::string(zt::kMakerNotice));
  zt::say_line("");
  if (argc != 3 && argc != 1) {
    zt::say_line("USAGE: XLATE oldfile newfile");
    zt::say_line("Example: XLATE lett.old lett.new");
    zt::flush_console();
    return zt::kExitUsage;
  }

  Names names = argc == 3 ? Names{argv[1], argv[2]} : ask_names();
  while (same_names(names)) {
    zt::say_line("Error: Output filename must be different from input filename!");
    names = ask_names();
  }

  auto in = InputFile::open(names.oldfile, InputFile::Access::Seekable);
  if (!in) fail("Input file not found!");

  if (zt::file_exists(names.newfile)) {
    // Raw before the question shows, so that no key typed after it is echoed.
    const zt::RawTerminal raw;
    zt::say("\r\nFile: " + names.newfile + " existed! Do you want to overwrite it?");
    const int key = zt::getcode2();
    if (key == zt::kNoKey || key == 'N' || key == 'n') end_quietly();
  }

  auto out = OutputFile::create(names.newfile, OutputFile::Mode::Truncate);
  if (!out) fail("Disk error! Can not write file.");

  unsigned char head[4] = {};
  const std::size_t got = in->read(head);
  const xlate::InputKind kind = xlate::input_kind({head, got});
  if (in->failed()) fail("Input file not found!");
  if (kind == xlate::InputKind::ZtxAscii) {
    zt::say_line("Error: Input file is a ZTX ASCII file!");
    zt::say_line("Use old version of ZTX to open then save it as a binary file before converting.");
    out->commit();
    end_quietly();
  }
  if (!in->seek(0)) fail("Input file not found!");

  std::optional<xlate::Operation> op;
  while (!op) {
    zt::say(xlate::kMenuText);
    const auto answer = zt::read_line();
    if (!answer) {
      zt::say_line("");
      end_quietly();
    }
    op = xlate::menu_choice(*answer);
  }
  zt::say_line("Working...");
  run_operation(*op, *in, *out, kind == xlate::InputKind::ZtxBinary, names);
}
