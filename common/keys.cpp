// Keys from standard input, the same on every system: a raw terminal's escape
// sequences named, a script's lines taken as key presses. Raw mode itself is
// each system's (keys_posix.cpp, keys_win32.cpp).
#include "keys.h"

#include <string_view>

#include "console.h"
#include "program_end.h"

namespace zt {
namespace {

// Time allowed between the bytes of one escape sequence; a lone Esc is an Esc
// once it has passed.
constexpr int kSequenceGapMs = 40;
constexpr std::size_t kLongestSequence = 16;

struct NamedSequence {
  std::string_view bytes;  // after the ESC
  int key;
};

// xterm, VT220 and Linux console forms of the PC's extended keys.
constexpr NamedSequence kSequences[] = {
    {"[A", 1072},   {"[B", 1080},   {"[C", 1077},   {"[D", 1075},   {"[H", 1071},   {"[F", 1079},
    {"OA", 1072},   {"OB", 1080},   {"OC", 1077},   {"OD", 1075},   {"OH", 1071},   {"OF", 1079},
    {"OP", 1059},   {"OQ", 1060},   {"OR", 1061},   {"OS", 1062},   {"[1~", 1071},  {"[2~", 1082},
    {"[3~", 1083},  {"[4~", 1079},  {"[5~", 1073},  {"[6~", 1081},  {"[7~", 1071},  {"[8~", 1079},
    {"[11~", 1059}, {"[12~", 1060}, {"[13~", 1061}, {"[14~", 1062}, {"[15~", 1063}, {"[17~", 1064},
    {"[18~", 1065}, {"[19~", 1066}, {"[20~", 1067}, {"[21~", 1068}, {"[23~", 1133}, {"[24~", 1134},
    {"[[A", 1059},  {"[[B", 1060},  {"[[C", 1061},  {"[[D", 1062},  {"[[E", 1063},
};

// A CSI sequence with modifiers ("[1;5A", "[5;2~") names the same key as its
// plain form ("[A", "[5~").
std::string_view strip_modifiers(std::string_view body, char* scratch) {
  const auto semi = body.find(';');
  if (body.size() < 2 || body[0] != '[' || semi == std::string_view::npos) return body;
  const char final = body.back();
  std::size_t n = 0;
  scratch[n++] = '[';
  if (final == '~') {
    for (std::size_t i = 1; i < semi; ++i) scratch[n++] = body[i];
  }
  scratch[n++] = final;
  return {scratch, n};
}

bool is_csi_final(int c) {
  return c >= 0x40 && c <= 0x7E;
}

int read_escape_sequence(StdinReader& in) {
  unsigned char seq[kLongestSequence + 1];
  std::size_t n = 0;
  seq[n++] = kEscape;
  int c = in.get_within(kSequenceGapMs);
  if (c < 0) return kEscape;
  seq[n++] = static_cast<unsigned char>(c);
  if (c == '[' || c == 'O') {
    bool linux_fkey = false;
    for (;;) {
      c = in.get_within(kSequenceGapMs);
      if (c < 0) break;
      seq[n++] = static_cast<unsigned char>(c);
      if (n == 3 && c == '[' && seq[1] == '[') {
        linux_fkey = true;  // "ESC [ [ A": one more byte names the key
        continue;
      }
      if (seq[1] == 'O' || linux_fkey || is_csi_final(c) || n == kLongestSequence) break;
    }
  }
  return decode_escape_sequence({seq, n});
}

}  // namespace

int decode_escape_sequence(std::span<const unsigned char> sequence) {
  if (sequence.empty() || sequence[0] != kEscape) return kUnknownKey;
  if (sequence.size() == 1) return kEscape;
  std::string_view body(reinterpret_cast<const char*>(sequence.data()) + 1, sequence.size() - 1);
  char scratch[kLongestSequence + 2];
  if (body.size() > kLongestSequence) return kUnknownKey;
  body = strip_modifiers(body, scratch);
  for (const auto& named : kSequences) {
    if (named.bytes == body) return named.key;
  }
  return kUnknownKey;
}

int getcode() {
  flush_console();
  StdinReader& in = stdin_reader();
  if (!stdin_is_terminal()) {
    // A script gives one key a line; an empty line is Enter.
    const int first = in.get();
    if (first < 0) return kNoKey;
    if (first == '\n') return kEnter;
    int c = first;
    while (c >= 0 && c != '\n') c = in.get();
    if (first == kCtrlC) stop_on_request();
    return first;
  }
  RawTerminal raw;
  const int c = in.get();
  if (c < 0) return kNoKey;
  if (c == kCtrlC) stop_on_request();
  if (c == kEscape) return read_escape_sequence(in);
  if (c >= 0xC0) {
    // The rest of a UTF-8 character belongs to this key press.
    for (int next = in.peek_within(kSequenceGapMs); next >= 0x80 && next < 0xC0;
         next = in.peek_within(kSequenceGapMs)) {
      in.get();
    }
  }
  return c;
}

}  // namespace zt
