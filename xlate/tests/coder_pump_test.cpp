// The pump's ring of blocks against the coders fed the whole text at once:
// files shorter than a block, of whole blocks, a byte either side, and far
// longer than the ring, so that every block boundary and every reuse of a
// slot is crossed; and a failed write stops it with the ring full.
#include "coder_pump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "files.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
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

template <class Coder>
std::string pumped(const zt::testing::Scratch& dir, const Bytes& input, Coder coder) {
  dir.write("in", as_string(input));
  auto in = zt::InputFile::open(dir.path("in").string(), zt::InputFile::Access::Seekable);
  auto out = zt::OutputFile::create(dir.path("out").string(), zt::OutputFile::Mode::Truncate);
  EXPECT_TRUE(in && out);
  if (!in || !out) return {};
  EXPECT_TRUE(pump(*in, *out, coder));
  EXPECT_TRUE(out->commit());
  return dir.read("out").value_or("");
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
                                          kPumpSlots * block,
                                          kPumpSlots * block + 1,
                                          3 * kPumpSlots * block + 12345};
  for (const std::size_t size : sizes) {
    const Bytes gb = gb_text(size);
    const Bytes hz = reference::to_hz(gb, false);
    EXPECT_EQ(pumped(dir, gb, CVTCODE(false)), as_string(hz)) << size << " bytes of GB";
    EXPECT_EQ(pumped(dir, hz, HzDecoder()), as_string(reference::hz_to_gb(hz)))
        << hz.size() << " bytes of HZ";
  }
}

TEST(CoderPump, AFailedWriteStopsItWithTheRingFull) {
  const zt::testing::Scratch dir;
  dir.write("in", as_string(gb_text(4 * kPumpSlots * kPumpBlockSize)));
  auto in = zt::InputFile::open(dir.path("in").string(), zt::InputFile::Access::Seekable);
  auto out = zt::OutputFile::create("/dev/full", zt::OutputFile::Mode::Truncate);
  ASSERT_TRUE(in && out);
  CVTCODE coder(false);
  EXPECT_TRUE(pump(*in, *out, coder));  // the read went well
  EXPECT_TRUE(out->failed());
  EXPECT_FALSE(out->commit());
}

}  // namespace
}  // namespace xlate
