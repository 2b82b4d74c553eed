/*
 * Key reading is checked at three levels: escape sequences decoded straight from bytes, keys taken
 * from a pipe by a child process, and the keyecho program driven on a pseudo-terminal. The
 * terminal tests wait for "ready" and then for raw mode before they send a key or a signal. Each
 * of them ends by comparing the terminal's settings with those it started with, whether the
 * program was ended by a key or by a signal.
 */
#include "keys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "testing/in_child.h"
#include "testing/pty_session.h"
#include "testing/run_program.h"

namespace {

const std::string kKeyEcho = std::string(ZT_TEST_TOOL_DIR) + "/keyecho";

struct SequenceCase {
  std::string bytes;
  int key;
};

TEST(Keys, DecodesEscapeSequences) {
  // A modifier parameter does not change the key: ESC [1;5A gives 1072, just as ESC [A does.
  // Sequences that are unknown, cut short or overlong all give 1000, while a lone ESC is the key
  // 27.
  const SequenceCase cases[] = {
      {"\x1b", 27},        {"\x1bOP", 1059},
      {"\x1b[11~", 1059},  {"\x1b[[A", 1059},
      {"\x1bOS", 1062},    {"\x1b[15~", 1063},
      {"\x1b[21~", 1068},  {"\x1b[23~", 1133},
      {"\x1b[24~", 1134},  {"\x1b[A", 1072},
      {"\x1bOA", 1072},    {"\x1b[B", 1080},
      {"\x1b[C", 1077},    {"\x1b[D", 1075},
      {"\x1b[H", 1071},    {"\x1b[F", 1079},
      {"\x1b[1~", 1071},   {"\x1b[4~", 1079},
      {"\x1b[5~", 1073},   {"\x1b[6~", 1081},
      {"\x1b[2~", 1082},   {"\x1b[3~", 1083},
      {"\x1b[1;5A", 1072}, {"\x1b[5;2~", 1073},
      {"\x1b[99~", 1000},  {"\x1bx", 1000},
      {"\x1b[", 1000},     {"\x1b[1;2;3;4;5;6;7;8;9Z", 1000},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(zt::decode_escape_sequence({bytes, c.bytes.size()}), c.key) << c.bytes.substr(1);
  }
}

TEST(Keys, FromAPipeEachLineIsOneKey) {
  const auto result = zt::testing::in_child(
      [] {
        for (int i = 0; i < 5; ++i) std::printf("%d ", zt::getcode());
      },
      "a\n\nyes\n\r\n");
  // A line answers with its first byte and an empty one with 13, so "yes" gives 121 and the line
  // holding just CR gives 13. The fifth call finds the input at its end and gives -1.
  EXPECT_EQ(result.out, "97 13 121 13 -1 ");
}

void expect_same_settings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
}

// Polls for up to about a second until line mode is off. A key sent sooner could be echoed or held
// back until a line end.
void wait_until_raw(const zt::testing::PtySession& term) {
  for (int i = 0; i < 200 && (term.settings().c_lflag & ICANON); ++i) usleep(5000);
  ASSERT_FALSE(term.settings().c_lflag & ICANON);
}

TEST(Keys, OnATerminalKeysAreRawAndTheTerminalIsRestored) {
  zt::testing::Scratch s;
  zt::testing::PtySession term(kKeyEcho, {}, s.dir());
  ASSERT_TRUE(term.wait_for("ready"));
  const SequenceCase presses[] = {
      {"a", 97},        {"\r", 13},         {"\x1b", 27},           {"\x1bOP", 1059},
      {"\x1b[A", 1072}, {"\x1b[24~", 1134}, {"\xe4\xb8\xad", 0xE4},
  };
  for (const auto& press : presses) {
    wait_until_raw(term);
    // Taken before the key is sent, so that the comparison below covers only what this key brought
    // out.
    const std::size_t before = term.output().size();
    term.send(press.bytes);
    const std::string expected = "key " + std::to_string(press.key) + "\r\n";
    ASSERT_TRUE(term.wait_for(expected)) << term.output();
    // No echo: the program answers each key and goes on.
    EXPECT_EQ(term.output().substr(before), expected);
  }
  term.send("q");
  EXPECT_EQ(term.wait_exit(), 0);
  expect_same_settings(term.settings(), term.initial_settings());
}

// Ctrl-C arrives as key 3, and at a prompt that is the user's request to
// stop: no key is answered, the terminal is given back, exit code 130.
TEST(Keys, CtrlCAtAPromptEndsTheProgram) {
  zt::testing::Scratch s;
  zt::testing::PtySession term(kKeyEcho, {}, s.dir());
  ASSERT_TRUE(term.wait_for("ready"));
  wait_until_raw(term);
  term.send("a");
  ASSERT_TRUE(term.wait_for("key 97\r\n"));
  wait_until_raw(term);
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(), 130);
  EXPECT_EQ(term.output(), "ready\r\nkey 97\r\n");
  expect_same_settings(term.settings(), term.initial_settings());
}

TEST(Keys, TheTerminalIsRestoredWhenASignalEndsTheProgram) {
  zt::testing::Scratch s;
  zt::testing::PtySession term(kKeyEcho, {}, s.dir());
  ASSERT_TRUE(term.wait_for("ready"));
  wait_until_raw(term);
  term.signal(SIGTERM);
  // SIGTERM is 15, so the expected code is 143, the shell's convention for a program ended by a
  // signal.
  EXPECT_EQ(term.wait_exit(), 128 + SIGTERM);
  expect_same_settings(term.settings(), term.initial_settings());
}

}  // namespace
