// A fuzzed GB2BIG.TAB and a fuzzed text: the first two bytes give the table's
// length, the table follows, the rest is the text. Invariants: the indexed
// lookups answer as the literal scan does, the fast conversion loops on the
// index (entry 3's narrow and wide loops each) write what the byte-by-byte
// reference loops write through the scan
// (however the text is cut into pieces), and the output lengths follow from
// the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "charcodes.h"
#include "fuzz_helpers.h"
#include "g2b_code.h"
#include "g2b_scan.h"
#include "gb_big5_loops.h"
#include "reference_loops.h"
#include "ztx_document.h"

namespace {

using zt::Code;

// The literal scan, each code scanned once (the scan of a code never
// changes, and scanning every byte of a long text would be slow).
class ScanTable {
 public:
  explicit ScanTable(std::span<const unsigned char> table) : table_(table) {}
  int G2B(Code& code) const { return cached(forward_, code, xlate::scan_g2b); }
  int B2G(Code& code) const { return cached(reverse_, code, xlate::scan_b2g); }

 private:
  using Scan = int (*)(std::span<const unsigned char>, Code&);
  int cached(std::map<Code, std::pair<int, Code>>& cache, Code& code, Scan scan) const {
    auto it = cache.find(code);
    if (it == cache.end()) {
      Code answer = code;
      const int result = scan(table_, answer);
      it = cache.emplace(code, std::pair{result, answer}).first;
    }
    code = it->second.second;
    return it->second.first;
  }
  std::span<const unsigned char> table_;
  mutable std::map<Code, std::pair<int, Code>> forward_, reverse_;
};

void check_code(const xlate::G2BCODE& index, const ScanTable& scan, Code code) {
  Code a = code, b = code;
  if (index.G2B(a) != scan.G2B(b) || a != b) std::abort();
  a = code;
  b = code;
  if (index.B2G(a) != scan.B2G(b) || a != b) std::abort();
}

// Entry 2: one byte per single byte (two for a document's CR), two per
// complete two-byte code; a document's header is not written.
std::size_t big5_length(std::span<const unsigned char> text, bool ztx) {
  std::size_t i = ztx ? xlate::kZtxHeaderSize : 0, n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < zt::kLeadByte) {
      n += ztx && text[i] == zt::kCR ? 2 : 1;
    } else if (i + 1 < text.size()) {
      n += 2;
      ++i;
    }
  }
  return n;
}

// Entry 3: control bytes but CR and a LF that ends a line dropped, two bytes
// per complete code.
std::size_t gb_length(std::span<const unsigned char> text) {
  std::size_t n = 0;
  bool after_cr = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = text[i];
    if (b >= 0xA1) {
      if (i + 1 < text.size()) n += 2;
      ++i;
    } else if (b >= 0x20 || b == zt::kCR || (b == zt::kLF && !after_cr)) {
      ++n;
    }
    after_cr = b == zt::kCR;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::span<const unsigned char> input(data, size);
  const std::size_t wanted = static_cast<std::size_t>(data[0]) << 8 | data[1];
  // A few hundred words hold every shape a table can take, and keep the
  // literal scans quick.
  constexpr std::size_t kMaxTable = 256;
  const std::size_t table_size = std::min({wanted, size - 2, kMaxTable});
  const auto table = input.subspan(2, table_size);
  const auto text = input.subspan(2 + table_size);

  // One index for every run (load rebuilds it whole): a new one each run
  // would spend the run on allocating and clearing its arrays.
  static xlate::G2BCODE index;
  index.load(table);
  const ScanTable scan(table);

  // Every code the table names, at either byte alignment; the codes of the
  // text are compared through the loops below.
  check_code(index, scan, zt::kTableMarker);
  check_code(index, scan, 0x0000);
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    check_code(index, scan, zt::code_of(table[i], table[i + 1]));

  // The fast loops on the index write what the reference loops write
  // through the literal scan, however the text is cut.
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
  for (const bool ztx : {false, true}) {
    const xlate::fuzz::Bytes expected = xlate::reference::gb_to_big5(scan, text, ztx);
    xlate::fuzz::check_pieces(
        [&](xlate::simd::Loop loop) { return xlate::GbToBig5(index, ztx, loop); }, text, cut, input,
        expected);
    if (expected.size() != big5_length(text, ztx)) std::abort();
  }
  const xlate::fuzz::Bytes expected = xlate::reference::big5_to_gb(scan, text);
  xlate::fuzz::check_pieces([&](xlate::simd::Loop loop) { return xlate::Big5ToGb(index, loop); },
                            text, cut, input, expected);
  if (expected.size() != gb_length(text)) std::abort();
  return 0;
}
