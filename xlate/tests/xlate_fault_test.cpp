// The built program against failing disks, refused files and odd names: each
// case shows the message, the exit code, and that nothing the user had is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xlate_e2e.h"

namespace xlate {
namespace {

using namespace xlate::testing;
namespace fs = std::filesystem;

// Started with standard input (and output) closed: no file takes their
// place, so the answers are never read from the input file nor the console
// text written into the output. A closed standard input is end of input.
TEST(XlateFaults, ClosedStandardDescriptorsAreNeverFiles) {
  const std::string input = "1\nA\xB0\xA1\n";
  struct Case {
    const char* name;
    bool old_output, close_stdout;
    std::optional<std::string> output;  // what out.hz holds after the run
  };
  const Case cases[] = {
      {"<&- and an old output", true, false, "old output"},
      {"<&- >&- and an old output", true, true, "old output"},
      {"<&- >&- and a new output", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    dir.write("in.gb", input);
    if (c.old_output) dir.write("out.hz", "old output");
    RunOptions closed;
    closed.close_stdin = true;
    closed.close_stdout = c.close_stdout;
    const RunResult r = xlate(dir, {"in.gb", "out.hz"}, "", closed);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("in.gb"), input);
    EXPECT_EQ(dir.read("out.hz"), c.output);
    if (!c.close_stdout) {
      EXPECT_EQ(r.out, kBanner + overwrite_question("out.hz"));
    }
  }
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

// A text of about 450 pieces.
std::string text_to_cut() {
  std::string text;
  for (int line = 0; text.size() < std::size_t{50000} * 450; ++line) {
    text += "Line " + std::to_string(line) + " \xB0\xA1\xC4\xE3 of the text to be cut\r\n";
  }
  return text;
}

// A cut of `text` into p.1, p.2, ... in `dir`, its console a pipe of one
// page: left unread, the page holds XLATE back reporting a piece, once it
// has written `room` bytes (by default, about 200 pieces in).
struct HeldCut {
  std::string text;
  pid_t pid = -1;
  int console = -1;  // the pipe's end to read
};
HeldCut start_held_cut(const Scratch& dir, std::string text = text_to_cut(),
                       std::size_t room = 4096) {
  HeldCut cut;
  cut.text = std::move(text);
  dir.write("in.txt", cut.text);
  dir.write("answers", "4\n");
  int console[2];
  if (pipe(console) != 0 || fcntl(console[1], F_SETPIPE_SZ, 4096) != 4096) return cut;
  const std::string taken(4096 - room, '.');
  if (write(console[1], taken.data(), taken.size()) != static_cast<ssize_t>(taken.size())) {
    return cut;
  }
  cut.pid = fork();
  if (cut.pid == 0) {
    const int in = open(dir.path("answers").c_str(), O_RDONLY);
    if (in < 0 || chdir(dir.dir().c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(console[1], STDOUT_FILENO);
    close(console[0]);
    signal(SIGINT, SIG_DFL);
    zt::testing::exec_program(zt::testing::program("XLATE"), {"in.txt", "p.new"});
  }
  close(console[1]);
  cut.console = console[0];
  return cut;
}

// A cut that stops at a piece it cannot write leaves none of the pieces it
// had made ahead for the bytes after it, nothing of the piece that failed,
// and no old piece after it emptied.
TEST(XlateFaults, ACutThatStopsLeavesNoPieceAfterTheOneThatFailed) {
  Scratch dir;
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::string(98, 'x') + "\r\n";  // piece 1: 50000
  text += std::string(200000, 'y');  // pieces 2 to 4 of 65000, 5 of 5000
  dir.write("in.txt", text);
  dir.write("lett.4", "old piece 4");
  RunOptions limited;
  limited.file_size_limit = 60000;  // piece 2 fails
  const auto r = xlate(dir, {"in.txt", "lett.new"}, "4\ny\n", limited);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + overwrite_question("lett.4") +
                       "\nNow writing lett.1...\nNow writing lett.2...\n" + kPieceError);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "lett.1", "lett.4", "lett.new"}));
  EXPECT_EQ(dir.read("lett.4"), "old piece 4");
  EXPECT_EQ(dir.read("in.txt"), text);
}

// True when every thread of the process is asleep: each waits for
// something (a write to the console, a piece wanted), none is at work.
bool all_threads_asleep(pid_t pid) {
  std::error_code error;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::size_t asleep = 0;
  std::size_t threads = 0;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    ++threads;
    std::ifstream stat(task.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const auto end_of_name = line.rfind(") ");
    if (end_of_name != std::string::npos && line.compare(end_of_name + 2, 1, "S") == 0) ++asleep;
  }
  return !error && threads > 0 && asleep == threads;
}

// Waits until XLATE is held back: the page is full, and its piece maker has
// made the pieces wanted ahead and waits (false when that takes too long).
bool wait_until_held(const HeldCut& cut) {
  for (int i = 0; i < 2000; ++i) {
    int unread = 0;
    if (ioctl(cut.console, FIONREAD, &unread) != 0) return false;
    if (unread >= 4096 - 64 && all_threads_asleep(cut.pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The rest of the console, to its end; and how many pieces it reports
// (the last report perhaps in part).
std::string read_to_end(const HeldCut& cut) {
  std::string out;
  char bytes[4096];
  for (ssize_t n; (n = read(cut.console, bytes, sizeof bytes)) > 0;) {
    out.append(bytes, static_cast<std::size_t>(n));
  }
  close(cut.console);
  return out;
}
std::size_t pieces_reported(const std::string& out) {
  std::size_t reported = 0;
  for (auto at = out.find("Now writing p."); at != std::string::npos;
       at = out.find("Now writing p.", at + 1)) {
    ++reported;
  }
  return reported;
}

// The pieces in the folder, by number (0 for other names).
std::vector<std::size_t> pieces_in(const Scratch& dir) {
  std::vector<std::size_t> numbers;
  for (const std::string& name : dir.names()) {
    if (name.starts_with("p.") && name != "p.new") numbers.push_back(std::stoul(name.substr(2)));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}
std::vector<std::size_t> one_to(std::size_t n) {
  std::vector<std::size_t> numbers(n);
  for (std::size_t k = 0; k < n; ++k) numbers[k] = k + 1;
  return numbers;
}

// Interrupted while it cuts (here held back reporting a piece), XLATE ends
// by the signal and leaves exactly the pieces it had finished: none of those
// made ahead, nothing of the one it was writing.
TEST(XlateFaults, AnInterruptedCutLeavesOnlyThePiecesItFinished) {
  Scratch dir;
  const HeldCut cut = start_held_cut(dir);
  ASSERT_GT(cut.pid, 0);
  ASSERT_TRUE(wait_until_held(cut));
  ASSERT_EQ(kill(cut.pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(cut.pid, &status, 0), cut.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  const std::size_t begun = pieces_reported(read_to_end(cut));
  ASSERT_GT(begun, 2u);
  // The report that waits may have its first bytes in the page, or none.
  const std::vector<std::size_t> left = pieces_in(dir);
  EXPECT_TRUE(left == one_to(begun) || left == one_to(begun - 1))
      << left.size() << " pieces left after " << begun << " begun";
  // Beside the pieces: the input, the answers and the output.
  EXPECT_EQ(dir.names().size(), left.size() + 3) << "a temporary was left";
  EXPECT_TRUE(dir.read("in.txt") == cut.text) << "the input was changed";
}

// Pieces are made ahead only as far as the input's size says they will be
// written: held back reporting the first of three pieces, XLATE has made at
// most the second, the last that 120000 bytes surely fill.
TEST(XlateFaults, NoPieceIsMadeAheadBeyondWhatTheInputsSizeSaysWillBeWritten) {
  Scratch dir;
  std::string text;
  for (int i = 0; i < 1200; ++i) text += std::string(98, 'x') + "\r\n";  // 50000, 50000, 20000
  const HeldCut cut =
      start_held_cut(dir, text, (kBanner + kMenu + kWorking).size());  // held at p.1's report
  ASSERT_GT(cut.pid, 0);
  ASSERT_TRUE(wait_until_held(cut));
  const std::vector<std::size_t> made = pieces_in(dir);
  EXPECT_TRUE(made == one_to(1) || made == one_to(2)) << made.size() << " pieces made";
  const std::string out = read_to_end(cut);
  int status = 0;
  ASSERT_EQ(waitpid(cut.pid, &status, 0), cut.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(pieces_reported(out), 3u);
  EXPECT_EQ(pieces_in(dir), one_to(3));
}

// An input cut short while it is cut (its end now before the place XLATE
// reads) ends the cut there: the pieces made ahead for the bytes that were
// to come are removed.
TEST(XlateFaults, AnInputCutShortMidwayLeavesNoPieceMadeAhead) {
  Scratch dir;
  const HeldCut cut = start_held_cut(dir);
  ASSERT_GT(cut.pid, 0);
  ASSERT_TRUE(wait_until_held(cut));
  fs::resize_file(dir.path("in.txt"), 0);
  const std::string out = read_to_end(cut);
  int status = 0;
  ASSERT_EQ(waitpid(cut.pid, &status, 0), cut.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::size_t written = pieces_reported(out);
  ASSERT_GT(written, 2u);
  EXPECT_LT(written, 400u);
  EXPECT_EQ(pieces_in(dir), one_to(written));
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
  // written, in a folder that takes no new file: not even its replacement.
  dir.write("ro/x", "old");
  fs::permissions(dir.path("ro/x"), fs::perms::all);
  fs::permissions(dir.path("ro"), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  auto r = xlate(dir, {"g.txt", "ro/h.txt"}, "1\n", as_nobody());
  EXPECT_EQ(r.out, kBanner + kDiskError);
  EXPECT_EQ(r.exit_code, 1);

  r = xlate(dir, {"g.txt", "ro/x"}, "y\n4\n", as_nobody());
  EXPECT_EQ(r.out, kBanner + overwrite_question("ro/x") + kDiskError);
  EXPECT_EQ(r.exit_code, 1);
  fs::permissions(dir.path("ro"), fs::perms::owner_all);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "ro"}));
  EXPECT_EQ(dir.read("ro/x"), "old");
  EXPECT_FALSE(dir.exists("ro/h.txt"));
  EXPECT_FALSE(dir.exists("ro/x.1"));
}

// Where the folder of the pieces can be written but not listed, each piece
// name is looked at: the input among them is refused before any piece.
TEST(XlateFaults, PiecesNeverOverwriteTheInputInAFolderThatCannotBeListed) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.open_to_all();
  fs::create_directory(dir.path("hidden"));
  const std::string text = big_text(120000);  // three pieces
  dir.write("hidden/p.2", text);
  fs::permissions(dir.path("hidden/p.2"), fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path("hidden"), fs::perms::owner_all | fs::perms::group_write |
                                          fs::perms::group_exec | fs::perms::others_write |
                                          fs::perms::others_exec);
  const auto r = xlate(dir, {"hidden/p.2", "hidden/p.new"}, "4\n", as_nobody());
  fs::permissions(dir.path("hidden"), fs::perms::owner_all);
  EXPECT_EQ(r.out, kBanner + kMenu + kWorking + kSameNames);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("hidden/p.2"), text);
  EXPECT_FALSE(dir.exists("hidden/p.1"));
}

// A user at the limit of processes and threads ("ulimit -u") gets no thread
// for converting blocks side by side or reading ahead: every entry still
// converts, in turn, exactly as without the limit.
TEST(XlateFaults, NoThreadsLeftConvertsInTurn) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.open_to_all();
  std::string text;
  for (int line = 0; text.size() < std::size_t{3} * 256 * 1024; ++line) {
    text += "Line " + std::to_string(line) + ": \xB0\xA1\xB0\xA2 ~ \xC4\xE3\xBA\xC3\r\n";
  }
  dir.write("g.txt", text);
  std::ifstream table(std::string(ZT_SOURCE_DIR) + "/data/GB2BIG.TAB", std::ios::binary);
  dir.write("GB2BIG.TAB", std::string(std::istreambuf_iterator<char>(table), {}));
  // 1: the program itself and no thread; 2 to 4: one to three of the
  // pump's helpers (on a machine of more processors), the cutter's piece maker.
  for (long limit = 1; limit <= 4; ++limit) {
    RunOptions limited_options = as_nobody();
    limited_options.process_limit = limit;
    // The leak checker of a sanitizer build needs a thread of its own at exit.
    limited_options.env["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const char* entry : {"1", "0", "2", "3", "4"}) {  // 1 makes the HZ text 0 reads
      SCOPED_TRACE(std::string(entry) + " at " + std::to_string(limit));
      const std::string input = std::string(entry) == "0" ? "h.txt" : "g.txt";
      const auto free_run = xlate(dir, {input, "free.out"}, std::string(entry) + "\n", as_nobody());
      // The limit counts every process of nobody: while other tests run as
      // nobody the program cannot even start (127); it is tried again.
      RunResult limited;
      for (int attempt = 0; attempt < 100; ++attempt) {
        limited = xlate(dir, {input, "limited.out"}, std::string(entry) + "\n", limited_options);
        if (limited.exit_code != 127) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_NE(limited.exit_code, 127) << "nobody kept other processes running: " << limited.err;
      EXPECT_EQ(limited.exit_code, free_run.exit_code) << limited.err;
      std::string expected = free_run.out;  // the cutter names its pieces
      for (auto at = expected.find("free."); at != std::string::npos;
           at = expected.find("free.", at)) {
        expected.replace(at, 5, "limited.");
      }
      EXPECT_EQ(limited.out, expected);
      if (std::string(entry) == "4") {
        for (int piece = 1; dir.exists("free." + std::to_string(piece)); ++piece) {
          EXPECT_EQ(dir.read("limited." + std::to_string(piece)),
                    dir.read("free." + std::to_string(piece)))
              << piece;
        }
      } else {
        EXPECT_EQ(dir.read("limited.out"), dir.read("free.out"));
      }
      if (std::string(entry) == "1") fs::rename(dir.path("free.out"), dir.path("h.txt"));
      fs::remove(dir.path("free.out"));
      fs::remove(dir.path("limited.out"));
    }
  }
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

// A name holding a NUL byte names no file: the input is one that cannot be
// opened, the output one that cannot be created, never the name cut at the NUL.
TEST(XlateFaults, ANameHoldingANulByteNamesNoFile) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string answers;
    std::string out;  // after the banner and the two prompts
  };
  const Case cases[] = {
      {"input", "g.txt\0x\nh.txt\n1\n"s, kNotFound},
      {"input, ends in NUL", "g.txt\0\nh.txt\n1\n"s, kNotFound},
      {"output for the pieces", "g.txt\np\0.txt\n4\n"s, kDiskError},
      {"output that exists before the NUL", "g.txt\nold.txt\0\ny\n1\n"s, kDiskError},
      {"output, another name of the input before the NUL", "g.txt\ng.txt\0\n1\n"s, kDiskError},
      {"both, equal as typed", "a\0b\na\0b\n\n"s, kSameNames + kAskInput},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", kGb);
    dir.write("old.txt", "old");
    const auto r = xlate(dir, {}, c.answers);
    EXPECT_EQ(r.out, kBanner + kAskInput + kAskOutput + c.out) << c.what;
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.txt", "old.txt"})) << c.what;
    EXPECT_EQ(dir.read("g.txt"), kGb) << c.what;
    EXPECT_EQ(dir.read("old.txt"), "old") << c.what;
  }
}

// Names longer than an answer holds (64 KiB) are refused, never used cut
// short; the next line is the next answer.
TEST(XlateFaults, ANameCutAtTheAnswerLimitIsRefused) {
  const std::string longer(70000, 'n');
  const std::string nul_after_limit = std::string(65536, 'n') + std::string(1, '\0');
  struct Case {
    const char* what;
    std::string answers;
    std::string out;
  };
  const Case cases[] = {
      {"input", longer + "\nh.txt\n1\n", kAskInput + kAskOutput + kNotFound},
      {"output", "g.txt\n" + longer + "\n1\n", kAskInput + kAskOutput + kDiskError},
      {"both alike in their first 64 KiB", longer + "\n" + longer + "x\n1\n",
       kAskInput + kAskOutput + kNotFound},
      {"output, NUL after the limit", "g.txt\n" + nul_after_limit + "\n1\n",
       kAskInput + kAskOutput + kDiskError},
  };
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("g.txt", kGb);
    const auto r = xlate(dir, {}, c.answers);
    EXPECT_EQ(r.out, kBanner + c.out) << c.what;
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"g.txt"}) << c.what;
  }
}

struct Finished {
  int exit_code = -1;
  long peak_kib = 0;  // the largest resident size the program reached
  std::string out;
};

// Runs XLATE with its standard input read from a file (or device) and reports
// its peak memory.
Finished run_with_stdin(const Scratch& dir, const std::string& stdin_path) {
  const fs::path out_path = dir.path("console.out");
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdin_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.dir().c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    zt::testing::exec_program(zt::testing::program("XLATE"), {});
  }
  Finished done;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return done;
  done.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  done.peak_kib = usage.ru_maxrss;
  done.out = dir.read("console.out").value_or("");
  return done;
}

// A line of 256 MiB (NUL bytes, as a sparse file) is read through in
// bounded memory and refused as a name.
TEST(XlateFaults, AHugeAnswerTakesBoundedMemory) {
  Scratch dir;
  dir.write("g.txt", kGb);
  const fs::path answers = dir.path("answers");
  {
    std::ofstream file(answers, std::ios::binary);
    file.seekp(std::streamoff{1} << 28);
    file << "\nh.txt\n1\n";
  }
  const Finished r = run_with_stdin(dir, answers.string());
  EXPECT_EQ(r.out, kBanner + kAskInput + kAskOutput + kNotFound);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.peak_kib, 128L * 1024);
  EXPECT_FALSE(dir.exists("h.txt"));
}

long status_field_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

long bytes_read(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// Waits until the program has read at least `bytes` bytes (false when it
// ends first or takes too long).
bool wait_until_read(pid_t pid, long bytes) {
  for (int i = 0; i < 60000; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    if (bytes_read(pid) >= bytes) return true;
    usleep(1000);
  }
  return false;
}

// /dev/zero is one endless line: XLATE reads on, its memory staying flat,
// until it is stopped.
TEST(XlateFaults, AnEndlessAnswerDoesNotGrowMemory) {
  Scratch dir;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/zero", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.dir().c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    zt::testing::exec_program(zt::testing::program("XLATE"), {});
  }
  ASSERT_GT(pid, 0);
  const bool started = wait_until_read(pid, 512L * 1024);
  const long early_kib = status_field_kib(pid, "VmHWM");
  const bool went_on = started && wait_until_read(pid, 4L * 1024 * 1024);
  const long late_kib = status_field_kib(pid, "VmHWM");
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(started);
  EXPECT_TRUE(went_on) << "the program ended while reading";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_GT(early_kib, 0);
  EXPECT_LT(late_kib - early_kib, 1024) << early_kib << " KiB, then " << late_kib << " KiB";
}

// A piece name that comes to lead to the input while the cut goes on (here a
// hard link made while XLATE waits to report a piece, its console a pipe of
// one page) stops the cut at that piece: the input is never emptied.
TEST(XlateFaults, APieceNameThatBecomesTheInputMidwayStopsTheCut) {
  Scratch dir;
  const HeldCut cut = start_held_cut(dir);
  ASSERT_GT(cut.pid, 0);
  std::string out;
  const auto read_some = [&] {
    char bytes[512];
    const ssize_t n = read(cut.console, bytes, sizeof bytes);
    if (n > 0) out.append(bytes, static_cast<std::size_t>(n));
    return n > 0;
  };
  while (out.find("Now writing p.2...") == std::string::npos && read_some()) {
  }
  // Unread, the page holds at most 4096 / 20 more names: piece 400 cannot
  // have been made yet.
  fs::create_hard_link(dir.path("in.txt"), dir.path("p.400"));
  while (read_some()) {
  }
  close(cut.console);
  int status = 0;
  ASSERT_EQ(waitpid(cut.pid, &status, 0), cut.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(out.find("Now writing p.399...\n" + kSameNames), std::string::npos)
      << out.substr(out.size() > 300 ? out.size() - 300 : 0);
  EXPECT_EQ(out.find("Now writing p.400..."), std::string::npos);
  EXPECT_TRUE(dir.read("in.txt") == cut.text) << "the input was changed";
}

}  // namespace
}  // namespace xlate
