#include "gb_big5.h"

#include <cstddef>
#include <memory>

#include "coder_pump.h"
#include "g2b_code.h"
#include "gb_big5_loops.h"

namespace xlate {
namespace {

// The table, found, read and indexed; nullptr when no GB2BIG.TAB can be read.
std::unique_ptr<G2BCODE> open_table() {
  auto table = std::make_unique<G2BCODE>();
  if (table->GetPtr() != 0) return nullptr;
  return table;
}

}  // namespace

bool run_gb_to_big5(zt::InputFile& in, zt::OutputFile& out, bool ztx_document) {
  const std::unique_ptr<G2BCODE> table = open_table();
  if (!table) return false;
  GbToBig5 coder(*table, ztx_document);
  pump(in, out, coder);  // the flow checks in.failed()
  return true;
}

bool run_big5_to_gb(zt::InputFile& in, zt::OutputFile& out) {
  const std::unique_ptr<G2BCODE> table = open_table();
  if (!table) return false;
  Big5ToGb coder(*table);
  pump(in, out, coder);  // the flow checks in.failed()
  return true;
}

}  // namespace xlate
