#include "gb_big5.h"

#include <cstddef>
#include <memory>

#include "console.h"
#include "g2b_code.h"
#include "gb_big5_loops.h"

namespace xlate {
namespace {

// The table, found, read and indexed; nullptr (after the message) when no
// GB2BIG.TAB can be read.
std::unique_ptr<G2BCODE> open_table() {
  auto table = std::make_unique<G2BCODE>();
  if (table->GetPtr() != 0) {
    zt::say_line("\r\nData file not found!");
    return nullptr;
  }
  return table;
}

// The whole input through a coder into the output. A read error ends it like
// the end of the input (the caller sees in.failed()); after a failed write
// the rest would be dropped anyway.
template <class Coder>
void pump(zt::InputFile& in, zt::OutputFile& out, Coder& coder) {
  constexpr std::size_t kChunk = 1 << 16;
  const auto input = std::make_unique<unsigned char[]>(kChunk);
  const auto output = std::make_unique<unsigned char[]>(Coder::max_output(kChunk));
  while (!out.failed()) {
    const std::size_t got = in.read({input.get(), kChunk});
    if (got == 0) break;
    const unsigned char* end = coder.feed({input.get(), got}, output.get());
    out.write({output.get(), static_cast<std::size_t>(end - output.get())});
  }
}

}  // namespace

bool run_gb_to_big5(zt::InputFile& in, zt::OutputFile& out, bool ztx_document) {
  const std::unique_ptr<G2BCODE> table = open_table();
  if (!table) return false;
  GbToBig5 coder(*table, ztx_document);
  pump(in, out, coder);
  return true;
}

bool run_big5_to_gb(zt::InputFile& in, zt::OutputFile& out) {
  const std::unique_ptr<G2BCODE> table = open_table();
  if (!table) return false;
  Big5ToGb coder(*table);
  pump(in, out, coder);
  return true;
}

}  // namespace xlate
