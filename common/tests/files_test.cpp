#include "files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleanup.h"
#include "replace.h"
#include "testing/in_child.h"
#include "testing/run_program.h"

namespace {

using zt::InputFile;
using zt::OutputFile;
using zt::testing::Scratch;

std::string read_all(InputFile& in) {
  std::string all;
  for (int c = in.get(); c >= 0; c = in.get()) all.push_back(static_cast<char>(c));
  return all;
}

TEST(InputFile, ReadsEveryByteUnchanged) {
  Scratch s;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += "\r\n\x1a\r";
  s.write("in", bytes);
  auto in = InputFile::open(s.path("in"), InputFile::Access::Seekable);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->size(), bytes.size());
  EXPECT_EQ(read_all(*in), bytes);
  ASSERT_TRUE(in->seek(256));
  EXPECT_EQ(read_all(*in), "\r\n\x1a\r");
  EXPECT_FALSE(in->failed());
}

TEST(InputFile, RefusesWhatCannotBeRead) {
  Scratch s;
  std::filesystem::create_directory(s.path("dir"));
  EXPECT_FALSE(InputFile::open(s.path("dir"), InputFile::Access::Stream));
  EXPECT_FALSE(InputFile::open(s.path("missing"), InputFile::Access::Stream));
  ASSERT_EQ(mkfifo(s.path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(InputFile::open(s.path("fifo"), InputFile::Access::Seekable));
}

// Blocks hand over the reader's buffer: after a byte taken with get(), the
// rest of that buffer, then fresh blocks up to the end, every byte once.
TEST(InputFile, BlocksGiveEveryByteOnce) {
  Scratch s;
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  s.write("in", bytes);
  auto in = InputFile::open(s.path("in"), InputFile::Access::Seekable);
  ASSERT_TRUE(in);
  std::string all(1, static_cast<char>(in->get()));
  int blocks = 0;
  for (auto block = in->next_block(); !block.empty(); block = in->next_block()) {
    all.append(reinterpret_cast<const char*>(block.data()), block.size());
    ++blocks;
  }
  EXPECT_EQ(all, bytes);
  EXPECT_GT(blocks, 1);
  EXPECT_FALSE(in->failed());
  ASSERT_TRUE(in->seek(699999));
  const auto last = in->next_block();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0], static_cast<unsigned char>(bytes.back()));
}

// Blocks read into the caller's own buffer: the bytes the reader holds
// after a get() first, then straight from the file, every byte once, a short
// block only at the end.
TEST(InputFile, ReadBlockFillsTheCallersBuffer) {
  Scratch s;
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes.push_back(static_cast<char>(i * 13 % 253));
  s.write("in", bytes);
  auto in = InputFile::open(s.path("in"), InputFile::Access::Seekable);
  ASSERT_TRUE(in);
  std::string all(1, static_cast<char>(in->get()));
  std::vector<unsigned char> block(300000);
  std::vector<std::size_t> sizes;
  for (std::size_t n = in->read_block(block); n > 0; n = in->read_block(block)) {
    all.append(reinterpret_cast<const char*>(block.data()), n);
    sizes.push_back(n);
  }
  EXPECT_EQ(all, bytes);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{300000, 300000, 99999}));
  EXPECT_FALSE(in->failed());
}

// The kernel's copy is fast only between places that lie alike in their
// pages: blocks for read() and write() start on a page, whatever their size.
TEST(IoBuffer, StartsOnAPage) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 18}) {
    const zt::IoBuffer a = zt::io_buffer(size);
    const zt::IoBuffer b = zt::io_buffer(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.get()) % 4096, 0u) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.get()) % 4096, 0u) << size;
    a[size - 1] = 1;  // the whole size is there
    b[size - 1] = 2;
    EXPECT_NE(a.get(), b.get());
  }
}

// Whatever the mode, an old file that held more and a new name both end
// with only the new bytes.
TEST(OutputFile, LeavesOnlyTheNewBytes) {
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    Scratch s;
    s.write("old", "a much longer text than the new one");
    for (const char* name : {"old", "new"}) {
      auto out = OutputFile::create(s.path(name), mode);
      ASSERT_TRUE(out);
      out->write(std::string_view("short"));
      ASSERT_TRUE(out->commit());
      EXPECT_EQ(s.read(name), "short") << name;
    }
    EXPECT_EQ(s.names(), (std::vector<std::string>{"new", "old"}));
  }
}

// NewOrReplace: a new name is made at once and written in place, and goes
// again unless it was put in place; an old file keeps its bytes until then;
// a name that has come to lead to another file meanwhile is left to it.
TEST(OutputFile, ANewFileStaysOnlyOncePutInPlace) {
  Scratch s;
  s.write("old", "old bytes");
  s.write("old, done", "old bytes");
  for (const char* name : {"new", "old"}) {
    auto out = OutputFile::create(s.path(name), OutputFile::Mode::NewOrReplace);
    ASSERT_TRUE(out) << name;
    out->write(std::string_view("new"));
    ASSERT_TRUE(out->finish()) << name;
  }
  for (const char* name : {"new, done", "old, done"}) {
    auto out = OutputFile::create(s.path(name), OutputFile::Mode::NewOrReplace);
    ASSERT_TRUE(out) << name;
    out->write(std::string_view("new"));
    ASSERT_TRUE(out->commit()) << name;
  }
  {
    auto out = OutputFile::create(s.path("replaced"), OutputFile::Mode::NewOrReplace);
    ASSERT_TRUE(out);
    EXPECT_EQ(s.read("replaced"), "");  // made at once, under its name
    s.write("other", "another file");
    std::filesystem::rename(s.path("other"), s.path("replaced"));
  }
  EXPECT_EQ(s.names(), (std::vector<std::string>{"new, done", "old", "old, done", "replaced"}));
  EXPECT_EQ(s.read("old"), "old bytes");
  EXPECT_EQ(s.read("old, done"), "new");
  EXPECT_EQ(s.read("new, done"), "new");
  EXPECT_EQ(s.read("replaced"), "another file");
}

TEST(OutputFile, ASignalRemovesANewFileNotYetInPlace) {
  Scratch s;
  s.write("old", "old bytes");
  const auto result = zt::testing::in_child([&] {
    auto made = OutputFile::create(s.path("made"), OutputFile::Mode::NewOrReplace);
    auto done = OutputFile::create(s.path("done"), OutputFile::Mode::NewOrReplace);
    auto old = OutputFile::create(s.path("old"), OutputFile::Mode::NewOrReplace);
    if (!made || !done || !old) return;
    made->write(std::string_view("half"));
    if (!made->finish() || !done->commit()) return;
    old->write(std::string_view("half"));
    raise(SIGTERM);
  });
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"done", "old"}));
  EXPECT_EQ(s.read("old"), "old bytes");
}

// A replacement of a name where no file was makes that name an empty file
// when asked, which stays empty until the commit and after a drop; links are
// followed as the writer follows them. A file there already, or one that has
// appeared since the open, is never made empty.
TEST(OutputFile, ANewNameIsMadeEmptyUntilItsReplacementIsInPlace) {
  Scratch s;
  s.write("old", "old");
  std::filesystem::create_directory(s.path("real"));
  std::filesystem::create_symlink("real/none", s.path("dangling"));
  for (const char* name : {"new", "dangling"}) {
    auto out = OutputFile::create(s.path(name), OutputFile::Mode::Replace);
    ASSERT_TRUE(out) << name;
    EXPECT_FALSE(out->replaces_a_file()) << name;
    ASSERT_EQ(out->make_target_empty(), OutputFile::Emptied::Made) << name;
    out->write(std::string_view("new bytes"));
    EXPECT_EQ(s.read(name), "") << name;
    ASSERT_TRUE(out->commit()) << name;
    EXPECT_EQ(s.read(name), "new bytes") << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(s.path("dangling")));
  {
    auto dropped = OutputFile::create(s.path("dropped"), OutputFile::Mode::Replace);
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->make_target_empty(), OutputFile::Emptied::Made);
    dropped->write(std::string_view("never in place"));
  }
  EXPECT_EQ(s.read("dropped"), "");
  {
    auto replacing = OutputFile::create(s.path("old"), OutputFile::Mode::Replace);
    ASSERT_TRUE(replacing);
    EXPECT_TRUE(replacing->replaces_a_file());
    EXPECT_EQ(replacing->make_target_empty(), OutputFile::Emptied::Failed);
  }
  {
    auto late = OutputFile::create(s.path("late"), OutputFile::Mode::Replace);
    ASSERT_TRUE(late);
    s.write("late", "appeared");
    EXPECT_EQ(late->make_target_empty(), OutputFile::Emptied::Appeared);
  }
  EXPECT_EQ(s.read("late"), "appeared");
  EXPECT_EQ(s.read("old"), "old");
  EXPECT_EQ(s.names(),
            (std::vector<std::string>{"dangling", "dropped", "late", "new", "old", "real"}));
  EXPECT_EQ(s.read("real/none"), "new bytes");
}

// A write through the buffer keeps the order of what was buffered before it,
// and its failure is reported like any other.
TEST(OutputFile, WriteThroughKeepsTheOrder) {
  Scratch s;
  auto out = OutputFile::create(s.path("out"), OutputFile::Mode::NewOrReplace);
  ASSERT_TRUE(out);
  const unsigned char through[] = {'b', 'c'};
  out->write(std::string_view("a"));
  out->write_through(through);
  out->write(std::string_view("d"));
  ASSERT_TRUE(out->commit());
  EXPECT_EQ(s.read("out"), "abcd");

  auto full = OutputFile::create("/dev/full", OutputFile::Mode::NewOrReplace);
  ASSERT_TRUE(full);
  full->write_through(through);
  EXPECT_TRUE(full->failed());
  EXPECT_FALSE(full->commit());
}

// A folder holding an old "dict", and a replacement of it begun with these
// contents (nullopt when it cannot be begun).
std::optional<OutputFile> begin_replacing(const Scratch& s, std::string_view contents) {
  s.write("dict", "old");
  auto out = OutputFile::create(s.path("dict"), OutputFile::Mode::Replace);
  if (out) out->write(contents);
  return out;
}

// The old "dict" alone, as it was: no temporary left beside it.
void expect_only_the_old_file(const Scratch& s) {
  EXPECT_EQ(s.read("dict"), "old");
  EXPECT_EQ(s.names(), std::vector<std::string>{"dict"});
}

TEST(OutputFile, ReplacementAppearsOnlyAtCommit) {
  Scratch s;
  {
    auto out = begin_replacing(s, "new contents");
    ASSERT_TRUE(out);
    EXPECT_EQ(s.read("dict"), "old");
    EXPECT_EQ(s.names().size(), 2u);  // the old file and the new one beside it
    ASSERT_TRUE(out->commit());
  }
  EXPECT_EQ(s.read("dict"), "new contents");
  EXPECT_EQ(s.names(), std::vector<std::string>{"dict"});
}

TEST(OutputFile, ReplacesAFileWhoseNameIsNearTheLongestAllowed) {
  Scratch s;
  for (std::size_t length : {std::size_t{248}, std::size_t{255}}) {
    const std::string name(length, 'n');
    s.write(name, "old");
    auto out = OutputFile::create(s.path(name), OutputFile::Mode::Replace);
    ASSERT_TRUE(out) << length;
    out->write(std::string_view("new"));
    ASSERT_TRUE(out->commit());
    EXPECT_EQ(s.read(name), "new");
  }
  EXPECT_EQ(s.names().size(), 2u);
}

TEST(OutputFile, NothingToWriteAndNoName) {
  Scratch s;
  auto out = OutputFile::create(s.path("empty"), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  out->write(std::span<const unsigned char>{});  // an empty vector's data() may be null
  ASSERT_TRUE(out->commit());
  EXPECT_EQ(s.read("empty"), "");
  EXPECT_FALSE(OutputFile::create("", OutputFile::Mode::Replace));
  EXPECT_FALSE(OutputFile::create("", OutputFile::Mode::NewOrReplace));
}

TEST(OutputFile, AnUncommittedReplacementLeavesTheOldFileAndNoTemporary) {
  Scratch s;
  {
    auto out = begin_replacing(s, "half");
    ASSERT_TRUE(out);
  }
  expect_only_the_old_file(s);
}

TEST(OutputFile, AnErrorExitRemovesTheTemporary) {
  Scratch s;
  const auto result = zt::testing::in_child([&] {
    auto out = begin_replacing(s, "half");
    if (!out) return;
    std::exit(1);  // as an error message's stop does, without unwinding
  });
  EXPECT_EQ(result.exit_code, 1);
  expect_only_the_old_file(s);
}

TEST(OutputFile, ASignalRemovesTheTemporary) {
  Scratch s;
  const auto result = zt::testing::in_child([&] {
    auto out = OutputFile::create(s.path("dict"), OutputFile::Mode::Replace);
    if (!out) return;
    raise(SIGTERM);
  });
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_TRUE(s.names().empty());
}

TEST(OutputFile, KeepsTheModeOfTheFileItReplaces) {
  Scratch s;
  s.write("dict", "old");
  ASSERT_EQ(chmod(s.path("dict").c_str(), 0640), 0);
  auto out = OutputFile::create(s.path("dict"), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->commit());
  struct stat st {};
  ASSERT_EQ(stat(s.path("dict").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(OutputFile, ASymbolicLinkIsFollowedAndStays) {
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    Scratch s;
    std::filesystem::create_directory(s.path("real"));
    s.write("real/dict", "old");
    std::filesystem::create_symlink("real/dict", s.path("link"));
    std::filesystem::create_symlink("real/none", s.path("dangling"));
    for (const char* name : {"link", "dangling"}) {
      auto out = OutputFile::create(s.path(name), mode);
      ASSERT_TRUE(out) << name;
      out->write(std::string_view("new"));
      ASSERT_TRUE(out->commit()) << name;
      EXPECT_TRUE(std::filesystem::is_symlink(s.path(name))) << name;
    }
    EXPECT_EQ(s.read("real/dict"), "new");
    EXPECT_EQ(s.read("real/none"), "new");
  }
}

TEST(OutputFile, ADeviceIsWrittenInPlaceAndAFullDiskIsReported) {
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    auto out = OutputFile::create("/dev/full", mode);
    ASSERT_TRUE(out);
    out->write(std::string_view("x"));
    EXPECT_FALSE(out->commit());
  }
}

TEST(OutputFile, ADirectoryCannotBeAnOutput) {
  Scratch s;
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace})
    EXPECT_FALSE(OutputFile::create(s.dir().string(), mode));
}

TEST(OutputFile, ReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to nobody";
  Scratch s;
  s.open_to_all();
  s.write("dict", "old");
  ASSERT_EQ(chmod(s.path("dict").c_str(), 0444), 0);
  const auto result = zt::testing::in_child([&] {
    if (setuid(65534) != 0) std::exit(3);
    const bool refused = !OutputFile::create(s.path("dict"), OutputFile::Mode::Replace) &&
                         !OutputFile::create(s.path("dict"), OutputFile::Mode::NewOrReplace);
    std::exit(refused ? 0 : 4);
  });
  EXPECT_EQ(result.exit_code, 0);
  expect_only_the_old_file(s);
}

TEST(SameFile, TellsTwoNamesOfOneFile) {
  Scratch s;
  s.write("a", "x");
  s.write("b", "x");
  std::filesystem::create_hard_link(s.path("a"), s.path("hard"));
  std::filesystem::create_symlink("a", s.path("soft"));
  const std::string dir = s.dir().string();
  EXPECT_TRUE(zt::same_file(dir + "/a", dir + "/./a"));
  EXPECT_TRUE(zt::same_file(dir + "/a", dir + "/hard"));
  EXPECT_TRUE(zt::same_file(dir + "/a", dir + "/soft"));
  EXPECT_FALSE(zt::same_file(dir + "/a", dir + "/b"));
  EXPECT_FALSE(zt::same_file(dir + "/a", dir + "/new"));
  EXPECT_TRUE(zt::same_file(dir + "/new", dir + "/../" + s.dir().filename().string() + "/new"));
}

TEST(SameFile, ComparesNamesAsTheWriterResolvesThem) {
  Scratch s;
  const std::string dir = s.dir().string();
  std::filesystem::create_directory(s.path("sub"));
  std::filesystem::create_symlink("reg", s.path("dangling"));
  std::filesystem::create_symlink("sub/../reg", s.path("around"));
  std::filesystem::create_symlink("dangling", s.path("chain"));
  std::filesystem::create_symlink("loop", s.path("loop"));
  EXPECT_TRUE(zt::same_file(dir + "/dangling", dir + "/reg"));
  EXPECT_TRUE(zt::same_file(dir + "/reg", dir + "/around"));
  EXPECT_TRUE(zt::same_file(dir + "/chain", dir + "/./reg"));
  EXPECT_FALSE(zt::same_file(dir + "/dangling", dir + "/other"));
  EXPECT_FALSE(zt::same_file(dir + "/loop", dir + "/loop2"));
}

// The name is compared with the open input after it is opened and before
// anything is truncated or created: a name changed since it was checked
// cannot empty the input.
TEST(OutputFile, ANameThatLeadsToTheOpenInputIsRefusedUntouched) {
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    Scratch s;
    s.write("in", "input");
    auto in = InputFile::open(s.path("in"), InputFile::Access::Stream);
    ASSERT_TRUE(in);
    EXPECT_FALSE(zt::same_file(s.path("in"), s.path("out")));  // checked by name: not yet
    std::filesystem::create_symlink("in", s.path("out"));      // changed after the check
    std::filesystem::create_hard_link(s.path("in"), s.path("hard"));
    for (const char* name : {"out", "hard", "in"}) {
      const auto opened = OutputFile::create_apart_from(s.path(name), mode, *in);
      EXPECT_TRUE(opened.is_input) << name;
      EXPECT_FALSE(opened.file) << name;
    }
    EXPECT_EQ(s.read("in"), "input");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"hard", "in", "out"}));
    auto other = OutputFile::create_apart_from(s.path("new"), mode, *in);
    ASSERT_TRUE(other.file);
    EXPECT_FALSE(other.is_input);
    ASSERT_TRUE(other.file->commit());
  }
}

// A replacement started apart from the input is not renamed over it, even
// when the name has been made to lead to it since.
TEST(OutputFile, AReplacementIsNotRenamedOverTheInput) {
  Scratch s;
  s.write("in", "input");
  auto in = InputFile::open(s.path("in"), InputFile::Access::Stream);
  ASSERT_TRUE(in);
  auto out = OutputFile::create_apart_from(s.path("out"), OutputFile::Mode::Replace, *in);
  ASSERT_TRUE(out.file);
  std::filesystem::create_hard_link(s.path("in"), s.path("out"));
  out.file->write(std::string_view("new"));
  EXPECT_FALSE(out.file->commit());
  EXPECT_EQ(s.read("out"), "input");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"in", "out"}));
}

TEST(OutputFile, ALinkLoopCannotBeWritten) {
  Scratch s;
  std::filesystem::create_symlink("self", s.path("self"));
  std::filesystem::create_symlink("b", s.path("a"));
  std::filesystem::create_symlink("a", s.path("b"));
  for (auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    for (const char* name : {"self", "a", "self/x"}) {
      EXPECT_FALSE(OutputFile::create(s.path(name), mode)) << name;
    }
  }
  EXPECT_EQ(s.names(), (std::vector<std::string>{"a", "b", "self"}));
}

// New files "one" and "two", written and finished but not yet put in place;
// nullopt for one that could not be created or finished.
std::pair<std::optional<OutputFile>, std::optional<OutputFile>> finished_one_and_two(
    const Scratch& s) {
  auto finished = [&](const std::string& name) {
    auto out = OutputFile::create(s.path(name), OutputFile::Mode::Replace);
    if (out) out->write("new " + name);
    if (out && !out->finish()) out.reset();
    return out;
  };
  return {finished("one"), finished("two")};
}

// Two replacements as one change: when the second cannot be put in place,
// the first is taken back and both old files stay.
TEST(PutInPlace, AllOrNothing) {
  Scratch s;
  s.write("one", "old one");
  s.write("two", "old two");
  auto [one, two] = finished_one_and_two(s);
  ASSERT_TRUE(one && two);
  std::filesystem::remove(s.path("two"));
  std::filesystem::create_directory(s.path("two"));  // the second rename must fail
  OutputFile* const both[] = {&*one, &*two};
  std::size_t failed = 9;
  EXPECT_FALSE(zt::put_in_place(both, &failed));
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(s.read("one"), "old one");
  EXPECT_TRUE(std::filesystem::is_directory(s.path("two")));
  one.reset();
  two.reset();
  EXPECT_EQ(s.names(), (std::vector<std::string>{"one", "two"}));
}

TEST(PutInPlace, BothNewFilesAppearTogether) {
  Scratch s;
  s.write("one", "old one");
  auto [one, two] = finished_one_and_two(s);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(s.read("one"), "old one");
  EXPECT_FALSE(s.exists("two"));
  OutputFile* const both[] = {&*one, &*two};
  EXPECT_TRUE(zt::put_in_place(both));
  EXPECT_EQ(s.read("one"), "new one");
  EXPECT_EQ(s.read("two"), "new two");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"one", "two"}));
}

// Two replacements of one file would lose one of them.
TEST(PutInPlace, RefusesTwoReplacementsOfOneFile) {
  Scratch s;
  auto one = OutputFile::create(s.path("one"), OutputFile::Mode::Replace);
  auto again = OutputFile::create(s.dir().string() + "/./one", OutputFile::Mode::Replace);
  ASSERT_TRUE(one && again);
  ASSERT_TRUE(one->finish() && again->finish());
  OutputFile* const both[] = {&*one, &*again};
  EXPECT_FALSE(zt::put_in_place(both));
  one.reset();
  again.reset();
  EXPECT_TRUE(s.names().empty());
}

}  // namespace
