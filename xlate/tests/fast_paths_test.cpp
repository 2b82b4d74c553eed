// The fast coders against the byte-by-byte reference loops, byte for byte:
// on texts of every kind the coders meet, on the first bytes of them (inputs
// that end inside a run, a character or an escape), and with the input cut
// into pieces at every place and in pieces of every small size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "file_cutter.h"
#include "g2b_code.h"
#include "g2b_test_tables.h"
#include "gb_big5_loops.h"
#include "hz_decoder.h"
#include "hz_encoder.h"
#include "loops.h"
#include "pieces.h"
#include "reference_loops.h"
#include "simd/blocks.h"

namespace xlate {
namespace {

using reference::Bytes;

// A small generator, so that every run sees the same texts.
class Random {
 public:
  unsigned next(unsigned below) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state_ >> 33) % below);
  }

 private:
  unsigned long long state_ = 1;
};

// Text made of the pieces that matter to the coders, in runs of random
// length: ASCII, two-byte characters, line ends of each kind, "~" and HZ
// escapes, backslash escapes, control bytes and any byte at all.
Bytes mixed_text(std::size_t size, unsigned seed) {
  Random random;
  for (unsigned i = 0; i < seed; ++i) random.next(2);
  const std::vector<std::string> pieces = {
      "a",        "Zx",       " ",        "~",        "~{",       "~}",       "~~",
      "\r\n",     "\n",       "\r",       "\t",       "\\",       "\\\\",     "\xB0\xA1",
      "\xD2\xBB", "\xA4\x40", "\xAA\xC1", "\x7F\x41", "\xA4\x0D", "\xA4\x0A", std::string(1, '\0')};
  Bytes text;
  while (text.size() < size) {
    const unsigned kind = random.next(4);
    const unsigned run = 1 + random.next(kind == 0 ? 40 : 6);
    for (unsigned i = 0; i < run; ++i) {
      if (kind == 0) {  // a run of letters or of characters
        const bool chinese = random.next(2) == 0;
        const unsigned lead = chinese ? 0xB0 + random.next(0x48) : 'a' + random.next(26);
        text.push_back(static_cast<unsigned char>(lead));
        if (chinese) text.push_back(static_cast<unsigned char>(0xA1 + random.next(94)));
      } else if (kind == 3) {
        text.push_back(static_cast<unsigned char>(random.next(256)));
      } else {
        const std::string& piece = pieces[random.next(static_cast<unsigned>(pieces.size()))];
        text.insert(text.end(), piece.begin(), piece.end());
      }
    }
  }
  text.resize(size);
  return text;
}

// Long runs of one kind, for the blocks of 16 bytes and the line arithmetic.
Bytes long_runs() {
  Bytes text;
  const auto add = [&](const std::string& piece, int times) {
    for (int i = 0; i < times; ++i) text.insert(text.end(), piece.begin(), piece.end());
  };
  add("\xB0\xA1", 300);
  add("x", 500);
  add("\xC4\xE3", 37);
  add("y", 79);
  add("\r\n", 3);
  add("\xD2\xBB", 1);
  add("~", 90);
  add("\\\xB0\xA1", 40);
  add(std::string(1, '\xFF'), 101);
  return text;
}

std::vector<Bytes> texts() {
  std::vector<Bytes> all = {{}, long_runs()};
  for (unsigned seed = 0; seed < 6; ++seed) all.push_back(mixed_text(1500, seed));
  // HZ as the encoder writes it, and with the encoder's runs spoilt.
  Bytes hz = reference::to_hz(mixed_text(3000, 9), false);
  all.push_back(hz);
  for (std::size_t i = 7; i < hz.size(); i += 53) hz[i] = '~';
  all.push_back(hz);
  return all;
}

using testing::feed_cut;
using testing::loops_here;

// The coder make(loop) gives, with each loop that runs here, writes the
// reference's output for the whole input given at once, cut once at every
// place, and in pieces of every size up to 40.
template <class MakeCoder>
void expect_as_reference(MakeCoder make, std::span<const unsigned char> input,
                         const Bytes& expected, const std::string& what) {
  for (const simd::Loop loop : loops_here()) {
    const auto check = [&](const std::vector<std::size_t>& cuts, const std::string& how) {
      auto coder = make(loop);
      const Bytes got = feed_cut(coder, input, cuts);
      ASSERT_EQ(got, expected) << what << ", " << how << ", " << input.size() << " bytes, the "
                               << simd::name_of(loop) << " loop";
    };
    check({}, "whole");
    for (std::size_t cut = 1; cut < input.size(); ++cut)
      check({cut}, "cut at " + std::to_string(cut));
    for (std::size_t part = 1; part <= 40; ++part)
      check(testing::every(part, input.size()), "pieces of " + std::to_string(part));
  }
}

TEST(FastPaths, HzDecoderIsTheReference) {
  for (const Bytes& text : texts()) {
    expect_as_reference([](simd::Loop loop) { return HzDecoder(loop); }, text,
                        reference::hz_to_gb(text), "HZ");
    for (std::size_t n = 0; n < std::min<std::size_t>(text.size(), 120); ++n) {
      const std::span<const unsigned char> prefix(text.data(), n);
      for (const simd::Loop loop : loops_here()) {
        HzDecoder decoder(loop);
        EXPECT_EQ(feed_cut(decoder, prefix, {}), reference::hz_to_gb(prefix))
            << n << " " << simd::name_of(loop);
      }
    }
  }
}

TEST(FastPaths, HzEncoderIsTheReference) {
  for (const bool ztx : {false, true}) {
    for (const Bytes& text : texts()) {
      expect_as_reference([ztx](simd::Loop loop) { return CVTCODE(ztx, loop); }, text,
                          reference::to_hz(text, ztx), ztx ? "document" : "GB text");
      for (std::size_t n = 0; n < std::min<std::size_t>(text.size(), 120); ++n) {
        const std::span<const unsigned char> prefix(text.data(), n);
        for (const simd::Loop loop : loops_here()) {
          CVTCODE encoder(ztx, loop);
          EXPECT_EQ(feed_cut(encoder, prefix, {}), reference::to_hz(prefix, ztx))
              << n << " " << simd::name_of(loop);
        }
      }
    }
  }
}

// GB text whose lines reach the 79-byte limit at every column of the
// encoder's segments: a lead-in of every length from 48 to 79 bytes, of
// letters or of two-byte characters, then a run of one kind that crosses the
// limit (or a line end just before or after it).
std::vector<Bytes> lines_at_the_limit() {
  const auto codes = [](std::size_t n) {
    std::string r;
    for (std::size_t i = 0; i < n; ++i) r += "\xB0\xA1";
    return r;
  };
  const std::vector<std::string> runs = {
      std::string(40, 'x'), codes(20), std::string(8, '~'),
      codes(1) + "x~" + codes(2) + " ~~" + codes(1) + "yz" + codes(1) + "~" + codes(2) + "w",
      "xyz\r\n\n"};
  std::vector<Bytes> all;
  for (const bool codes_first : {false, true}) {
    for (const std::string& run : runs) {
      Bytes text;
      for (std::size_t lead_in = 48; lead_in < 80; ++lead_in) {
        const std::string start = codes_first ? std::string(lead_in % 2, 'a') + codes(lead_in / 2)
                                              : std::string(lead_in, 'a');
        for (const std::string& piece : {start, run, std::string("\r\n")})
          text.insert(text.end(), piece.begin(), piece.end());
      }
      all.push_back(text);
    }
  }
  return all;
}

TEST(FastPaths, HzEncoderMeetsTheLineLimitAnywhere) {
  for (const Bytes& text : lines_at_the_limit()) {
    expect_as_reference([](simd::Loop loop) { return CVTCODE(false, loop); }, text,
                        reference::to_hz(text, false), "GB text at the limit");
  }
}

// GB text whose runs of two-byte characters fill a line to every column up
// to its limit (after 0 to 3 letters) and are followed by a byte of each
// kind: the segment after a full run of codes has no room, or only for its
// closing "~}", and must still take a line end at once.
TEST(FastPaths, HzEncoderAfterALineFullOfCodes) {
  const std::string filler(40, 'f');  // leaves the segments room to read 32 bytes
  for (const std::string next : {"\r", "\n", "~", "x", "\xB0\xA1"}) {
    Bytes text;
    for (std::size_t letters = 0; letters < 4; ++letters) {
      for (std::size_t codes = 30; codes <= 38; ++codes) {
        std::string line(letters, 'a');
        for (std::size_t i = 0; i < codes; ++i) line += "\xB0\xA1";
        for (const std::string& piece : {line, next, filler, std::string("\n")})
          text.insert(text.end(), piece.begin(), piece.end());
      }
    }
    expect_as_reference([](simd::Loop loop) { return CVTCODE(false, loop); }, text,
                        reference::to_hz(text, false), "GB text after a full line of codes");
  }
}

// Which bytes of a block begin a character, found on the masks, for every
// set of lead bytes and either kind of byte 0: what a walk byte by byte gives.
TEST(FastPaths, FirstBytesOfEveryBlockAreTheWalksAnswer) {
  for (unsigned first_is_second = 0; first_is_second < 2; ++first_is_second) {
    for (unsigned leads = 0; leads < 0x10000; ++leads) {
      unsigned second = first_is_second, firsts = 0;
      for (unsigned k = 0; k < simd::kWidth; ++k) {
        const unsigned lead = (leads >> k) & 1u;
        if (second == 0) firsts |= lead << k;
        second = static_cast<unsigned>(second == 0 && lead != 0);
      }
      ASSERT_EQ(simd::first_bytes_after(leads, first_is_second), firsts)
          << leads << " after " << first_is_second;
    }
  }
}

// The same for 32 bytes, as the wide loop takes them: blocks of every mask of
// 16 bits made from two, and the runs over the middle byte, as walked.
TEST(FastPaths, FirstBytesOfEveryWideBlockAreTheWalksAnswer) {
  const unsigned halves[] = {0x0000, 0xFFFF, 0x8000, 0x0001, 0x7FFF, 0xFFFE, 0x5555,
                             0xAAAA, 0xC003, 0x3FFC, 0x8001, 0x6DB6, 0x1248, 0xF00F};
  Random random;
  std::vector<std::uint32_t> masks;
  for (const unsigned low : halves)
    for (const unsigned high : halves) masks.push_back(high << 16 | low);
  for (int i = 0; i < 200000; ++i)
    masks.push_back(random.next(0x10000) << 16 | random.next(0x10000));
  for (unsigned first_is_second = 0; first_is_second < 2; ++first_is_second) {
    for (const std::uint32_t leads : masks) {
      std::uint32_t second = first_is_second, firsts = 0;
      for (unsigned k = 0; k < 2 * simd::kWidth; ++k) {
        const std::uint32_t lead = (leads >> k) & 1u;
        if (second == 0) firsts |= lead << k;
        second = static_cast<std::uint32_t>(second == 0 && lead != 0);
      }
      ASSERT_EQ(simd::first_bytes_after(leads, first_is_second), firsts)
          << leads << " after " << first_is_second;
    }
  }
}

// The best loop is the first that runs here, the portable one runs
// everywhere, and a loop that does not run here gives way to the next that
// does. This processor's own gaps are named: those loops go untested.
TEST(FastPaths, TheBestLoopRunsHere) {
  EXPECT_EQ(simd::kLoops[std::size(simd::kLoops) - 1], simd::Loop::Plain);
  EXPECT_TRUE(simd::runs_here(simd::Loop::Plain));
  EXPECT_TRUE(simd::runs_here(simd::best_loop()));
  EXPECT_EQ(simd::best_loop(), loops_here().front());
  for (const simd::Loop loop : simd::kLoops) {
    EXPECT_TRUE(simd::runs_here(simd::runnable(loop))) << simd::name_of(loop);
    if (simd::runs_here(loop)) {
      EXPECT_EQ(simd::runnable(loop), loop) << simd::name_of(loop);
    }
  }
  const std::string untested = testing::loops_not_here();
  if (!untested.empty()) GTEST_SKIP() << "not run on this processor, so not tested: " << untested;
}

std::vector<G2BCODE> tables() {
  std::vector<G2BCODE> all(2);
  all[0].load(testing::example_table());
  std::ifstream shipped(ZT_SOURCE_DIR "/data/GB2BIG.TAB", std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(bytes.empty());
  all[1].load(bytes);
  return all;
}

TEST(FastPaths, GbBig5LoopsAreTheReference) {
  for (const G2BCODE& table : tables()) {
    for (const Bytes& text : texts()) {
      for (const bool ztx : {false, true}) {
        expect_as_reference([&](simd::Loop loop) { return GbToBig5(table, ztx, loop); }, text,
                            reference::gb_to_big5(table, text, ztx), "to BIG5");
      }
      expect_as_reference([&](simd::Loop loop) { return Big5ToGb(table, loop); }, text,
                          reference::big5_to_gb(table, text), "to GB");
    }
  }
}

// Where a coder says its state is fresh, the text goes on as well through a
// fresh coder: the part before it through the coder (also cut in pieces), the
// rest through fresh() (with the coder's finish()), from every place asked.
// A coder whose places are always fresh is so at each; another's are taken
// where it is fresh.
template <class MakeCoder>
void expect_fresh_places_with(MakeCoder make, simd::Loop loop, std::span<const unsigned char> input,
                              const Bytes& expected, const std::string& what, bool always_fresh) {
  std::size_t places = 0;
  for (std::size_t from = 0; from <= input.size(); ++from) {
    auto coder = make(loop);
    const std::size_t at = coder.fresh_from(input, from);
    ASSERT_GE(at, from) << what;
    ASSERT_LE(at, input.size()) << what;
    if (at == input.size()) continue;
    auto second = coder.fresh();
    Bytes got = feed_cut(coder, input.first(at), testing::every(7, at), false);
    if (always_fresh) {
      ASSERT_TRUE(coder.is_fresh()) << what << " at " << at;
    } else if (!coder.is_fresh()) {
      continue;
    }
    if constexpr (requires { coder.finish(nullptr); }) {
      // The first part's finish() is the pump's to leave out: it closes nothing.
      Bytes room(decltype(coder)::max_output(0));
      ASSERT_EQ(coder.finish(room.data()), room.data()) << what << " at " << at;
    }
    const Bytes rest = feed_cut(second, input.subspan(at), {});
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_EQ(got, expected) << what << ", fresh at " << at << " from " << from;
    ++places;
  }
  if (input.size() > 100) {
    EXPECT_GT(places, 0u) << what;
  }
}

// The same with every loop that runs here.
template <class MakeCoder>
void expect_fresh_places(MakeCoder make, std::span<const unsigned char> input,
                         const Bytes& expected, const std::string& what, bool always_fresh = true) {
  for (const simd::Loop loop : loops_here())
    expect_fresh_places_with(make, loop, input, expected,
                             what + ", the " + std::string(simd::name_of(loop)) + " loop",
                             always_fresh);
}

TEST(FastPaths, FreshPlacesGoOnAsTheWholeText) {
  for (const Bytes& text : texts()) {
    expect_fresh_places([](simd::Loop loop) { return HzDecoder(loop); }, text,
                        reference::hz_to_gb(text), "HZ", false);
    expect_fresh_places([](simd::Loop loop) { return CVTCODE(false, loop); }, text,
                        reference::to_hz(text, false), "GB text to HZ");
    CVTCODE document(true);
    EXPECT_EQ(document.fresh_from(text, 0), text.size()) << "a document has no fresh place";
  }
  for (const G2BCODE& table : tables()) {
    for (const Bytes& text : texts()) {
      for (const bool ztx : {false, true}) {
        expect_fresh_places([&](simd::Loop loop) { return GbToBig5(table, ztx, loop); }, text,
                            reference::gb_to_big5(table, text, ztx), "to BIG5");
      }
      expect_fresh_places([&](simd::Loop loop) { return Big5ToGb(table, loop); }, text,
                          reference::big5_to_gb(table, text), "to GB");
    }
  }
}

// The piece lengths, with small limits so that pieces end often.
std::vector<std::size_t> piece_lengths(std::span<const unsigned char> input,
                                       const std::vector<std::size_t>& cuts, std::uint64_t soft,
                                       std::uint64_t hard) {
  PieceCutter cutter(soft, hard);
  std::vector<std::size_t> pieces{0};
  std::size_t at = 0;
  const auto feed = [&](std::size_t to) {
    auto rest = input.subspan(at, to - at);
    while (!rest.empty()) {
      const auto step = cutter.next(rest);
      pieces.back() += step.taken;
      rest = rest.subspan(step.taken);
      if (step.piece_full) pieces.push_back(0);
    }
    at = to;
  };
  for (const std::size_t cut : cuts) feed(cut);
  feed(input.size());
  return pieces;
}

TEST(FastPaths, CutterIsTheReference) {
  const std::pair<std::uint64_t, std::uint64_t> limits[] = {{1, 1}, {3, 5}, {40, 90}, {100, 101}};
  for (const Bytes& text : texts()) {
    for (const auto& [soft, hard] : limits) {
      const auto expected = reference::piece_lengths(text, soft, hard);
      ASSERT_EQ(piece_lengths(text, {}, soft, hard), expected) << soft;
      for (std::size_t cut = 1; cut < text.size(); cut += 3) {
        ASSERT_EQ(piece_lengths(text, {cut}, soft, hard), expected) << soft << " cut " << cut;
      }
      for (std::size_t part = 1; part <= 17; ++part) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = part; at < text.size(); at += part) cuts.push_back(at);
        ASSERT_EQ(piece_lengths(text, cuts, soft, hard), expected) << soft << " part " << part;
      }
    }
  }
}

// The program's own limits, on a text long enough for several pieces.
TEST(FastPaths, CutterIsTheReferenceWithTheProgramsLimits) {
  Bytes text;
  for (const Bytes& t : texts()) text.insert(text.end(), t.begin(), t.end());
  Bytes chinese(70000, 0xB0);  // no byte below 0x7F for a whole piece
  text.insert(text.end(), chinese.begin(), chinese.end());
  while (text.size() < 300000) text.insert(text.end(), text.begin(), text.begin() + 70001);
  const auto expected = reference::piece_lengths(text, kPieceSoftLimit, kPieceHardLimit);
  ASSERT_GT(expected.size(), 4u);
  for (const std::size_t part : {std::size_t{1} << 18, std::size_t{4099}, std::size_t{65000}}) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = part; at < text.size(); at += part) cuts.push_back(at);
    EXPECT_EQ(piece_lengths(text, cuts, kPieceSoftLimit, kPieceHardLimit), expected) << part;
  }
}

}  // namespace
}  // namespace xlate
