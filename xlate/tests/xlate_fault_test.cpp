// The built program against failing disks, refused files and odd names: each
// case shows the message, the exit code, and that nothing the user had is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "xlate_e2e.h"

namespace xlate {
namespace {

using namespace xlate::testing;
namespace fs = std::filesystem;

const std::string kGb =
    "A\xB0\xA1"
    "B~\r\n";
const std::string kHz = "A~{0!~}B~~\r\n";

std::string big_text(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "\xB0\xA1 line of text ~\r\n";
  text.resize(bytes);
  return text;
}

TEST(XlateFaults, FullDeviceAsOutput) {
  for (const char* entry : {"0", "1"}) {
    Scratch dir;
    dir.write("g.txt", big_text(1 << 20));
    const auto r = xlate(dir, {"g.txt", "/dev/full"}, std::string("y\n") + entry + "\n");
    EXPECT_EQ(r.out, kBanner + overwrite_question("/dev/full") + kMenu + kWorking + kDiskError)
        << entry;
    EXPECT_EQ(r.exit_code, 1);
  }
}

TEST(XlateFaults, FileSizeLimitWhileConverting) {
  Scratch dir;
  const std::string text = big_text(300000);
  dir.write("g.txt", text);
  RunOptions limited;
  limited.file_size_limit = 100000;
  const auto r = xlate(dir, {"g.txt", "h.txt"}, "1\n", limited);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kDiskError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("g.txt"), text);
}

// A disk that fills while cutting: the pieces before stay complete.
TEST(XlateFaults, DiskFullWhileCutting) {
  Scratch dir;
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::string(98, 'x') + "\r\n";  // piece 1: 50000
  text += std::string(70000, 'y');                                      // piece 2: too big
  dir.write("in.txt", text);
  RunOptions limited;
  limited.file_size_limit = 60000;
  const auto r = xlate(dir, {"in.txt", "lett.new"}, "4\n", limited);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + "Now writing lett.1...\nNow writing lett.2...\n" +
                       kPieceError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("lett.1"), text.substr(0, 50000));
  EXPECT_EQ(dir.read("in.txt"), text);
}

RunOptions as_nobody() {
  RunOptions options;
  options.user = "nobody";
  return options;
}

TEST(XlateFaults, ReadOnlyOutputFile) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.open_to_all();
  dir.write("g.txt", kGb);
  dir.write("h.txt", "old text");
  fs::permissions(dir.path("h.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto r = xlate(dir, {"g.txt", "h.txt"}, "y\n1\n", as_nobody());
  EXPECT_EQ(r.out, kBanner + overwrite_question("h.txt") + kDiskError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("h.txt"), "old text");
}

TEST(XlateFaults, ReadOnlyFolder) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.open_to_all();
  dir.write("g.txt", kGb);
  fs::create_directory(dir.path("ro"));
  // An output the folder would have to create, and one that exists and may be
  // written although its folder takes no new pieces.
  dir.write("ro/x", "");
  fs::permissions(dir.path("ro/x"), fs::perms::all);
  fs::permissions(dir.path("ro"), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  auto r = xlate(dir, {"g.txt", "ro/h.txt"}, "1\n", as_nobody());
  EXPECT_EQ(r.out, kBanner + kDiskError);
  EXPECT_EQ(r.exit_code, 1);

  r = xlate(dir, {"g.txt", "ro/x"}, "y\n4\n", as_nobody());
  EXPECT_EQ(r.out, kBanner + overwrite_question("ro/x") + kMenu + kWorking + kPieceError);
  EXPECT_EQ(r.exit_code, 1);
  fs::permissions(dir.path("ro"), fs::perms::owner_all);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "ro"}));
  EXPECT_FALSE(dir.exists("ro/h.txt"));
  EXPECT_FALSE(dir.exists("ro/x.1"));
}

TEST(XlateFaults, InputThatCannotBeRead) {
  Scratch dir;
  fs::create_directory(dir.path("folder"));
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0666), 0);
  for (const char* name : {"folder", "fifo"}) {
    const auto r = xlate(dir, {name, "h.txt"}, "1\n");
    EXPECT_EQ(r.out, kBanner + kNotFound) << name;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("h.txt"));
  }
}

TEST(XlateFaults, NamesAreTakenWhole) {
  const std::string long_folder(150, 'f');
  const std::string long_path = long_folder + "/" + std::string(145, 'n') + ".txt";  // 300
  ASSERT_EQ(long_path.size(), 300u);
  const std::string names[] = {"%s%n%d.txt", "with  space .txt", "\xE4\xB8\xAD\xB0\xA1\xFF.txt",
                               long_path};
  for (const std::string& name : names) {
    Scratch dir;
    fs::create_directory(dir.path(long_folder));
    dir.write("g.txt", kGb);
    dir.write(name, "old");
    // The name both as an argument and typed at the prompt.
    auto r = xlate(dir, {"g.txt", name}, "y\n1\n");
    EXPECT_EQ(r.out, kBanner + overwrite_question(name) + kMenu + kWorking + kEncoded) << name;
    EXPECT_EQ(dir.read(name), kHz);
    r = xlate(dir, {}, name + "\nback.txt\n0\n");
    EXPECT_EQ(r.out, kBanner + kAskInput + kAskOutput + kMenu + kWorking + kDecoded) << name;
    EXPECT_EQ(dir.read("back.txt"), kGb) << name;
    // And as the stem of the pieces.
    r = xlate(dir, {"g.txt", name}, "y\n4\n");
    const std::string piece = name.substr(0, name.size() - 4) + ".1";
    EXPECT_EQ(r.out, kBanner + overwrite_question(name) + kMenu + kWorking + "Now writing " +
                         piece + "...\n");
    EXPECT_EQ(dir.read(piece), kGb) << name;
  }
}

TEST(XlateFaults, NameTooLongForTheFileSystem) {
  Scratch dir;
  dir.write("g.txt", kGb);
  const std::string name(300, 'n');
  auto r = xlate(dir, {"g.txt", name}, "1\n");
  EXPECT_EQ(r.out, kBanner + kDiskError);
  EXPECT_EQ(r.exit_code, 1);
  r = xlate(dir, {name, "h.txt"}, "1\n");
  EXPECT_EQ(r.out, kBanner + kNotFound);
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace xlate
