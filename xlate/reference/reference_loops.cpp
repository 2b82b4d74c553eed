/*
 * Does the HZ decoding, the HZ encoding and the cutting into pieces with plain loops that take one
 * character at a time over the whole input in memory. Nothing is kept between calls. The encoder's
 * loop in to_hz decides what a byte means, while CvtFileOutput holds the output, the line count
 * and the open-run flag and decides where lines break.
 */
#include "reference_loops.h"

#include "hz_encoder.h"

namespace xlate::reference {

Bytes hz_to_gb(std::span<const unsigned char> hz) {
  Bytes out;
  bool gb_state = false;
  std::size_t i = 0;
  while (i < hz.size()) {
    const unsigned char chh = hz[i++];
    if (chh == '~') {
      if (i == hz.size()) break;
      const unsigned char chl = hz[i++];
      if (chl == '{') {
        gb_state = true;
      } else {
        // A pair other than "~{" ends the run. Outside a run "~~" gives one "~"; inside one it
        // writes nothing.
        if (chl == '~' && !gb_state) out.push_back('~');
        gb_state = false;
      }
    } else if (!gb_state) {
      out.push_back(chh);
    } else {
      if (i == hz.size()) break;
      const unsigned chl = hz[i++];
      // Added as one 16-bit number, so a carry reaches the first byte: 30 21 gives B0 A1, but 30
      // 81 gives B1 01.
      const unsigned temp = ((unsigned{chh} << 8) + chl + 0x8080u) & 0xFFFFu;
      out.push_back(static_cast<unsigned char>(temp >> 8));
      out.push_back(static_cast<unsigned char>(temp & 0xFF));
    }
  }
  return out;
}

namespace {

// CvtFile's output and the members it keeps, with its own operations.
struct CvtFileOutput {
  static constexpr int Length = kHzLineLength;
  Bytes out;
  int count = 0;
  bool ChFlag = false;

  void StartCh() {
    out.insert(out.end(), {'~', '{'});
    ChFlag = true;
    count += 2;
  }
  void EndCh() {
    out.insert(out.end(), {'~', '}'});
    ChFlag = false;
    count += 2;
  }
  void LineFeed() {
    out.push_back(zt::kLF);
    count = 0;
  }
  // A byte as written: "~" doubled.
  void put(unsigned char c) {
    out.push_back(c);
    ++count;
    if (c == '~') {
      out.push_back('~');
      ++count;
    }
  }
  // A single-byte character on the line, or on the next if it does not fit.
  void single(unsigned char c) {
    const int width = c == '~' ? 2 : 1;
    if (count + width > Length) LineFeed();
    put(c);
  }
  // Step 4: a two-byte code, already in GB.
  void code(zt::Code cTemp) {
    // Taken off as one number, so a second byte below 0x80 borrows from the first: B0 40 becomes
    // 2F C0.
    cTemp = static_cast<zt::Code>(cTemp - 0x8080);
    if (ChFlag) {
      // The 4 is the code and its "~}". At 75 the code fits and the run can close at exactly 79;
      // at 76 the run moves to a new line.
      if (Length < count + 4) {
        EndCh();
        LineFeed();
        StartCh();
      }
    } else {
      if (Length < count + 6) LineFeed();
      StartCh();
    }
    out.push_back(zt::high_byte(cTemp));
    out.push_back(zt::low_byte(cTemp));
    count += 2;
  }
};

}  // namespace

Bytes to_hz(std::span<const unsigned char> input, bool ztx_document) {
  CvtFileOutput w;
  std::size_t i = 0;
  int again = -1;  // a byte to handle once more, as if just read (step 3)
  // A byte put back by the last input byte's step must still be handled after the input is used
  // up.
  while (again >= 0 || i < input.size()) {
    unsigned char chh;
    if (again >= 0) {
      chh = static_cast<unsigned char>(again);
      again = -1;
    } else {
      chh = input[i++];
    }
    if (chh >= zt::kLeadByte) {  // step 4
      if (i == input.size()) break;
      zt::Code cTemp = zt::code_of(chh, input[i++]);
      if (ztx_document) zt::ZTXTOGB(cTemp);
      w.code(cTemp);
      continue;
    }
    if (w.ChFlag) w.EndCh();
    if (!ztx_document) {
      if (chh == zt::kCR || chh == zt::kLF) {
        w.out.push_back(chh);
        w.count = 0;
      } else {
        w.single(chh);
      }
    } else if (chh == zt::kCR) {
      w.out.push_back(zt::kCR);
      w.LineFeed();
    } else if (chh != '\\') {
      w.single(chh);
    } else {
      if (i == input.size()) break;
      const unsigned char chl = input[i++];
      if (chl == '\\') {
        // A doubled backslash comes out as one, so room for one byte is enough.
        if (w.count >= w.Length) w.LineFeed();
        w.put('\\');
      } else if (chl >= zt::kLeadByte) {
        // The run was closed when the backslash was read, so this code opens a new one.
        again = chl;  // the backslash is dropped; step 4 with chl
      } else if (w.count >= w.Length) {
        // On a full line both bytes move down together. At 78 the backslash still fits and the
        // byte after it may start the next line.
        w.LineFeed();
        w.put('\\');
        w.put(chl);
      } else {
        w.put('\\');
        again = chl;
      }
    }
  }
  if (w.ChFlag) w.EndCh();
  return w.out;
}

std::vector<std::size_t> piece_lengths(std::span<const unsigned char> input,
                                       std::uint64_t soft_limit, std::uint64_t hard_limit) {
  // Empty input therefore gives one piece of length 0, as does a cut right at the end of the
  // input.
  std::vector<std::size_t> pieces{0};
  std::size_t i = 0;
  while (i < input.size()) {
    const unsigned char chh = input[i++];
    std::uint64_t y = ++pieces.back();
    if (chh >= zt::kLeadByte) {
      if (i == input.size()) break;  // the lone last byte has been written
      ++i;
      y = ++pieces.back();
    }
    // Tested after a whole character, so a piece can pass hard_limit by one: with a limit of 10, a
    // two-byte code at length 9 makes 11. A line feed as second byte does not count as a line end.
    if ((chh == zt::kLF && y >= soft_limit) || y >= hard_limit) pieces.push_back(0);
  }
  return pieces;
}

}  // namespace xlate::reference
