// The UTF-8 coders give the same bytes wherever the input's buffers end and
// on both sides of a fresh place; what GB 2312 or BIG5 gives as UTF-8 is
// well formed and goes back to the same codes; and GB text through HZ with
// soft breaks comes back byte for byte, in lines of at most 79 bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_helpers.h"
#include "plain_coders.h"
#include "reference_loops.h"
#include "unicode_codecs.h"

namespace {

using xlate::fuzz::Bytes;

// The fuzzer's bytes as GB text: ASCII kept, any other byte the lead of a
// GB 2312 code whose trail is made from the byte after it.
Bytes gb_text(std::span<const unsigned char> bytes) {
  Bytes text;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] < 0x7F) {
      text.push_back(bytes[k]);
    } else if (k + 1 < bytes.size()) {
      text.push_back(static_cast<unsigned char>(0xA1 + bytes[k] % 87));
      text.push_back(static_cast<unsigned char>(0xA1 + bytes[++k] % 94));
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  using xlate::TwoByteSet;
  const TwoByteSet set = data[0] % 2 == 0 ? TwoByteSet::Gb : TwoByteSet::Big5;
  const std::size_t split = data[1] % (size + 1);
  const std::span<const unsigned char> input(data + 2, size - 2);
  const std::span<const unsigned char> sizes(data, size);

  // These coders have no block loops: each loop gives the same coder.
  const auto to_utf8 = [set](xlate::simd::Loop) { return xlate::TwoByteToUtf8(set); };
  const auto from_utf8 = [set](xlate::simd::Loop) { return xlate::Utf8ToTwoByte(set); };
  xlate::TwoByteToUtf8 whole(set);
  Bytes utf8(xlate::TwoByteToUtf8::max_output(input.size()));
  utf8.resize(static_cast<std::size_t>(whole.finish(whole.feed(input, utf8.data())) - utf8.data()));
  xlate::fuzz::check_pieces(to_utf8, input, split, sizes, utf8);
  const Bytes back = xlate::fuzz::run(xlate::Utf8ToTwoByte(set), input, input.size());
  xlate::fuzz::check_pieces(from_utf8, input, split, sizes, back);

  // Where every code had a character, the UTF-8 made is read back without a
  // miss, and its characters have their codes again (one-way codes aside:
  // those come back as the other code, which reads as the same character).
  if (whole.misses().count == 0) {
    xlate::Utf8ToTwoByte reader(set);
    Bytes codes(xlate::Utf8ToTwoByte::max_output(utf8.size()));
    codes.resize(
        static_cast<std::size_t>(reader.finish(reader.feed(utf8, codes.data())) - codes.data()));
    xlate::fuzz::check(reader.misses().count == 0);
    xlate::fuzz::check(xlate::fuzz::run(xlate::TwoByteToUtf8(set), codes, codes.size()) == utf8);
  }

  const Bytes gb = gb_text(input);
  const Bytes hz = xlate::fuzz::run(xlate::HzWithSoftBreaks{}, gb, split);
  xlate::fuzz::check_pieces([](xlate::simd::Loop) { return xlate::HzWithSoftBreaks{}; }, gb, split,
                            sizes, hz);
  xlate::fuzz::check(xlate::reference::hz_to_gb(hz) == gb);
  xlate::fuzz::check(xlate::fuzz::longest_line(hz) <= 79);
  for (const unsigned char c : hz) xlate::fuzz::check(c < 0x80);
  return 0;
}
