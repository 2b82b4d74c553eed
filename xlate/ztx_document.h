// The word processor's binary document: a 40-byte header, then a body of
// single bytes and two-byte ZTX internal codes with backslash escapes. We only
// ever read it, and every reader starts at byte 40.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "charcodes.h"

namespace xlate {

// The header record as the word processor writes it ("YZTX3.00", then zero
// bytes); only its size matters here.
struct ZTXHED {
  char version[9];
  char filler[31];
};
static_assert(sizeof(ZTXHED) == 40);
inline constexpr std::uint64_t kZtxHeaderSize = sizeof(ZTXHED);

enum class InputKind {
  Text,       // GB, BIG5 or HZ text: anything that is not a document
  ZtxBinary,  // "YZTX": a binary document
  ZtxAscii,   // "AZTX": an ASCII document, which we refuse
};

// The kind of an input from its first bytes (up to four are looked at).
InputKind input_kind(std::span<const unsigned char> first_bytes);

// Splits a document body into what it means and hands each piece to the
// handler, which provides:
//   single(b)        a single-byte character (below 0x7F, not CR, not "\")
//   backslash()      a literal backslash (written "\\" in the body)
//   escaped(b)       a backslash followed by a single-byte character b
//   line_end()       CR, the end of a line
//   code(gb)         a two-byte character, already turned into GB
//   escaped_code(gb) a two-byte character after a backslash: the backslash is
//                    a single-byte character of its own, so it ends a run of
//                    two-byte characters before the code starts a new one
// Bytes may come in pieces of any size; an incomplete character at the end of
// the body is dropped.
class ZtxBodyReader {
 public:
  template <class Handler>
  void feed(std::span<const unsigned char> bytes, Handler& handler) {
    for (const unsigned char b : bytes) {
      switch (state_) {
        case State::Start:
          if (b >= zt::kLeadByte) {
            lead_ = b;
            state_ = State::Lead;
          } else if (b == zt::kCR) {
            handler.line_end();
          } else if (b == '\\') {
            state_ = State::Backslash;
          } else {
            handler.single(b);
          }
          break;
        case State::Lead:
        case State::EscapedLead: {
          zt::Code code = zt::code_of(lead_, b);
          zt::ZTXTOGB(code);
          if (state_ == State::Lead) {
            handler.code(code);
          } else {
            handler.escaped_code(code);
          }
          state_ = State::Start;
          break;
        }
        case State::Backslash:
          if (b == '\\') {
            handler.backslash();
            state_ = State::Start;
          } else if (b >= zt::kLeadByte) {
            // The escape marks a code whose high byte follows: it is dropped.
            lead_ = b;
            state_ = State::EscapedLead;
          } else {
            handler.escaped(b);
            state_ = State::Start;
          }
          break;
      }
    }
  }

 private:
  enum class State { Start, Lead, Backslash, EscapedLead };
  State state_ = State::Start;
  unsigned char lead_ = 0;
};

}  // namespace xlate
