// The pump's workers against the coders fed the whole text at once: files
// shorter than a block, of whole blocks, a byte either side, and of many
// more blocks than workers, so that every block boundary and every worker's
// next block is crossed; and a failed write stops it.
#include "coder_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files.h"
#include "g2b_code.h"
#include "gb_big5_loops.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "loops.h"
#include "os/threads.h"
#include "reference_loops.h"
#include "testing/run_program.h"

namespace xlate {
namespace {

using reference::Bytes;

// GB text with HZ's "~" among it, from a fixed generator.
Bytes gb_text(std::size_t size) {
  const std::vector<std::string> pieces = {"ab", "\xB0\xA1\xD2\xBB", "\r\n", "~",
                                           "x",  "\xC4\xE3",         " ",    "\xB0"};
  unsigned long long state = 7;
  Bytes text;
  while (text.size() < size) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::string& piece = pieces[(state >> 33) % pieces.size()];
    text.insert(text.end(), piece.begin(), piece.end());
  }
  text.resize(size);
  return text;
}

std::string as_string(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Where two outputs first differ ("same" when they do not): a readable
// failure for outputs of megabytes.
std::string first_difference(const std::string& got, const std::string& expected) {
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  if (at.first == got.end() && at.second == expected.end()) return "same";
  return "differ at byte " + std::to_string(at.first - got.begin()) + " of " +
         std::to_string(got.size()) + " (expected " + std::to_string(expected.size()) + ")";
}

// The pump's output with one worker, after checking that every other number
// of workers gives the same.
template <class Coder>
std::string pumped(const zt::testing::Scratch& dir, const Bytes& input, const Coder& coder) {
  dir.write("in", as_string(input));
  std::string one;
  for (std::size_t workers = 1; workers <= kPumpWorkers; ++workers) {
    auto in = zt::InputFile::open(dir.path("in").string(), zt::InputFile::Access::Seekable);
    std::filesystem::remove(dir.path("out"));  // a new file each time, written in place
    auto out = zt::OutputFile::create(dir.path("out").string(), zt::OutputFile::Mode::NewOrReplace);
    EXPECT_TRUE(in && out);
    if (!in || !out) return {};
    Coder own = coder;
    EXPECT_TRUE(pump(*in, *out, own, workers));
    EXPECT_TRUE(out->commit());
    const std::string got = dir.read("out").value_or("");
    if (workers == 1) {
      one = got;
    } else {
      EXPECT_EQ(first_difference(got, one), "same") << "with " << workers << " workers";
    }
  }
  return one;
}

TEST(CoderPump, EveryFileSizeGivesTheWholeConversion) {
  const zt::testing::Scratch dir;
  const std::size_t block = kPumpBlockSize;
  const std::vector<std::size_t> sizes = {0,
                                          1,
                                          17,
                                          block - 1,
                                          block,
                                          block + 1,
                                          kPumpWorkers * block,
                                          kPumpWorkers * block + 1,
                                          3 * kPumpWorkers * block + 12345};
  for (const simd::Loop loop : testing::loops_here()) {
    for (const std::size_t size : sizes) {
      const Bytes gb = gb_text(size);
      const Bytes hz = reference::to_hz(gb, false);
      EXPECT_EQ(first_difference(pumped(dir, gb, CVTCODE(false, loop)), as_string(hz)), "same")
          << size << " bytes of GB, the " << simd::name_of(loop) << " loop";
      EXPECT_EQ(
          first_difference(pumped(dir, hz, HzDecoder(loop)), as_string(reference::hz_to_gb(hz))),
          "same")
          << hz.size() << " bytes of HZ, the " << simd::name_of(loop) << " loop";
    }
  }
}

// HZ whose GB runs hold line feeds as bytes of their pairs: after a LF the
// decoder is mostly not in the ASCII state, and the pump's blocks must not
// be taken from a fresh decoder there.
TEST(CoderPump, HzWithLineFeedsInsideItsRuns) {
  const zt::testing::Scratch dir;
  Bytes hz;
  const std::string runs[] = {"~{0!\nE", "12\n4~}", "~{\n\n\n", "ab\ncd", "~}x\n", "~{~}\n"};
  for (std::size_t k = 0; hz.size() < 3 * kPumpWorkers * kPumpBlockSize; ++k) {
    const std::string& run = runs[(k * 7 + k / 5) % std::size(runs)];
    hz.insert(hz.end(), run.begin(), run.end());
  }
  for (const simd::Loop loop : testing::loops_here()) {
    EXPECT_EQ(
        first_difference(pumped(dir, hz, HzDecoder(loop)), as_string(reference::hz_to_gb(hz))),
        "same")
        << "the " << simd::name_of(loop) << " loop";
  }
}

TEST(CoderPump, GbBig5EntriesGiveTheWholeConversion) {
  const zt::testing::Scratch dir;
  std::ifstream shipped(ZT_SOURCE_DIR "/data/GB2BIG.TAB", std::ios::binary);
  const Bytes table_bytes{std::istreambuf_iterator<char>(shipped),
                          std::istreambuf_iterator<char>()};
  ASSERT_FALSE(table_bytes.empty());
  G2BCODE table;
  table.load(table_bytes);
  for (const simd::Loop loop : testing::loops_here()) {
    const std::string with = std::string(", the ") + std::string(simd::name_of(loop)) + " loop";
    for (const std::size_t size :
         {std::size_t{100}, kPumpBlockSize + 1, 3 * kPumpWorkers * kPumpBlockSize + 12345}) {
      const Bytes text = gb_text(size);
      for (const bool ztx : {false, true}) {
        EXPECT_EQ(first_difference(pumped(dir, text, GbToBig5(table, ztx, loop)),
                                   as_string(reference::gb_to_big5(table, text, ztx))),
                  "same")
            << size << " bytes to BIG5" << (ztx ? " (document)" : "") << with;
      }
      EXPECT_EQ(first_difference(pumped(dir, text, Big5ToGb(table, loop)),
                                 as_string(reference::big5_to_gb(table, text))),
                "same")
          << size << " bytes to GB" << with;
    }
  }
}

// On as few processors as there are converters, the pump places its
// converters on them itself; the caller's own choice of processors is back
// afterwards, and the text is the same.
TEST(CoderPump, OnTwoProcessorsTheCallersChoiceComesBack) {
  const std::vector<int> before = zt::os::allowed_processors();
  if (before.size() < 2) GTEST_SKIP() << "needs two processors to run on, and a system that says";
  const std::vector<int> two(before.begin(), before.begin() + 2);
  ASSERT_TRUE(zt::os::run_on(two));
  const zt::testing::Scratch dir;
  const Bytes gb = gb_text(3 * kPumpWorkers * kPumpBlockSize + 12345);
  const Bytes hz = reference::to_hz(gb, false);
  EXPECT_EQ(first_difference(pumped(dir, gb, CVTCODE(false)), as_string(hz)), "same");
  EXPECT_EQ(first_difference(pumped(dir, hz, HzDecoder()), as_string(reference::hz_to_gb(hz))),
            "same");
  EXPECT_EQ(zt::os::allowed_processors(), two);
  zt::os::run_on(before);
}

TEST(CoderPump, AFailedWriteStopsIt) {
  const zt::testing::Scratch dir;
  dir.write("in", as_string(gb_text(4 * kPumpWorkers * kPumpBlockSize)));
  auto in = zt::InputFile::open(dir.path("in").string(), zt::InputFile::Access::Seekable);
  auto out = zt::OutputFile::create("/dev/full", zt::OutputFile::Mode::NewOrReplace);
  ASSERT_TRUE(in && out);
  CVTCODE coder(false);
  EXPECT_TRUE(pump(*in, *out, coder));  // the read went well
  EXPECT_TRUE(out->failed());
  EXPECT_FALSE(out->commit());
}

}  // namespace
}  // namespace xlate
