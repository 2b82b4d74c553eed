// Faults while the settings file is written, and the break request: each
// shows its message and exit code, and the old "_ZTV.INI" is never lost or
// left half-written, with no temporary file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_expect.h"
#include "testing/pty_session.h"
#include "testing/races.h"
#include "testing/run_program.h"

namespace {

namespace fs = std::filesystem;
using install::testing::kVgaSettings;
using install::testing::kWritePage;
using zt::testing::RunOptions;
using zt::testing::Scratch;

// The last section marks this text as the user's own. Tests compare the whole string, so a file
// cut short, emptied or replaced by new settings fails the comparison.
const std::string kOld = "[PRINTER]\r\n0\r\n[GRAPHDVR]\r\n7\r\n[OLD SETTINGS OF THE USER]\r\n";
// Compared byte for byte with the end of the output, so its spelling has to stay the same as the
// program's message.
const std::string kWriteError = kWritePage + "File writing error! Installatin aborted!\n";

// Taking options by value lets this function overwrite ZTV_VIDEO without touching the caller's
// object. The two newlines are the program's input: the first passes the opening pause, the second
// is there for the pause after the file.
zt::testing::RunResult run_install(const Scratch& dir, RunOptions options = {}) {
  options.env["ZTV_VIDEO"] = "";
  return zt::testing::run(zt::testing::program("install"), {}, "\n\n", dir.dir(), options);
}

// Root is not held back by permission bits, so the tests that take write permission away have to
// run the installer as an ordinary user.
RunOptions as_nobody() {
  RunOptions options;
  options.user = "nobody";
  return options;
}

// ends_with looks at the tail alone and proves that nothing follows the error. The search for the
// success message covers the rest of the output.
void expect_write_refused(const zt::testing::RunResult& r) {
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with(kWriteError)) << r.out;
  EXPECT_EQ(r.out.find("ZTV has been installed"), std::string::npos);
}

TEST(InstallFaults, AReadOnlySettingsFileIsRefusedAndKept) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  // Mode 0444: the file can be read but not written by anybody the permission bits apply to.
  fs::permissions(dir.path("_ZTV.INI"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  dir.open_to_all();  // the folder would let nobody rename over it
  expect_write_refused(run_install(dir, as_nobody()));
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  // names() lists the folder, so this comparison also catches a temporary left beside the settings
  // file.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallFaults, AReadOnlyFolderIsRefusedAndTheOldFileKept) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  fs::permissions(dir.path("_ZTV.INI"), fs::perms::all);  // the file itself is writable
  // Mode 0755: nobody may enter and list the folder but cannot create or rename anything in it.
  // Since the file itself is writable, this also shows that the installer does not fall back to
  // overwriting it in place, which could leave it half-written.
  fs::permissions(dir.dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  expect_write_refused(run_install(dir, as_nobody()));
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallFaults, ADiskThatFillsLeavesTheOldFile) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  RunOptions small_disk;
  // The write breaks off partway, after at most 100 of the 209 bytes. Had the installer emptied
  // the old file first, its contents would be gone by then.
  small_disk.file_size_limit = 100;  // the file is 209 bytes
  expect_write_refused(run_install(dir, small_disk));
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

// Faults the test machine does not have, played by the test tool
// between_steps: each is a failed write, and the old settings stay.
TEST(InstallFaults, FaultsWhileTheSettingsFileIsPutInPlace) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> faults;  // setting: errno
    // True when the installer is expected to get over the fault and finish with exit code 0.
    bool done;
    bool old_file = true;
  };
  // Environment values are strings, so the error numbers are passed as decimal text. For the
  // folder sync EINVAL means that the file system has no such operation, which the installer
  // tolerates, while EIO is a real failure.
  const std::string eio = std::to_string(EIO), einval = std::to_string(EINVAL);
  // The same EPERM has two outcomes: with an old file in place it is a failed write, for a new
  // file it is tolerated. EIO fails even for a new file. The last row needs its faults together,
  // because the plain rename is reached only after the exchange was refused.
  const Case cases[] = {
      {"the folder cannot be synced", {{"ZT_FOLDER_SYNC_FAILS", eio}}, false},
      {"a file system that cannot sync folders", {{"ZT_FOLDER_SYNC_FAILS", einval}}, true},
      {"the mode cannot be given", {{"ZT_FCHMOD_FAILS", std::to_string(EPERM)}}, false},
      {"a new file's mode refused, as vfat does",
       {{"ZT_FCHMOD_FAILS", std::to_string(EPERM)}},
       true,
       false},
      {"a new file's mode fails", {{"ZT_FCHMOD_FAILS", eio}}, false, false},
      {"no exchange, the rename fails",
       {{"ZT_EXCHANGE_FAILS", einval}, {"ZT_RENAME_FAILS", eio}, {"ZT_RENAME_FAILS_AT", "1"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    if (c.old_file) dir.write("_ZTV.INI", kOld);
    RunOptions options;
    // This replaces the whole map, so the two settings below have to come after it.
    options.env = c.faults;
    // The dynamic linker loads this library ahead of the others, so its versions of the system
    // calls are found first.
    options.env["LD_PRELOAD"] = ZT_BETWEEN_STEPS_LIBRARY;
    // AddressSanitizer stops a program at startup when its own runtime is not first among the
    // loaded libraries, which is the case with a preloaded one. A build without it ignores the
    // variable.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    const auto r = run_install(dir, options);
    if (c.done) {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
    } else {
      expect_write_refused(r);
      // Without an old file a failed run must not leave a settings file at all, which read()
      // reports as nullopt.
      EXPECT_EQ(dir.read("_ZTV.INI"), c.old_file ? std::optional(kOld) : std::nullopt);
    }
    // The folder ends up empty in one case: there was no old file and the write failed.
    EXPECT_EQ(dir.names(), c.old_file || c.done ? std::vector<std::string>{"_ZTV.INI"}
                                                : std::vector<std::string>{});
  }
}

// A run killed outright leaves its temporary; the next one clears it away,
// and nothing else.
TEST(InstallFaults, ATemporaryLeftByAKilledRunIsRemoved) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  // This is the name of a real leftover: a dot, the file's name, a dot and six characters.
  dir.write("._ZTV.INI.Ab3De6", "left");
  // Two near misses, one with five characters and one with a further suffix. Both have to survive,
  // so the cleanup must match the whole name and not just its beginning.
  dir.write("._ZTV.INI.Ab3De", "other");
  dir.write("._ZTV.INI.Ab3De6.bak", "other");
  const auto r = run_install(dir);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"._ZTV.INI.Ab3De", "._ZTV.INI.Ab3De6.bak", "_ZTV.INI"}));
}

TEST(InstallFaults, AFullDeviceIsReported) {
  Scratch dir;
  // /dev/full can be opened, but writes to it fail with ENOSPC, so the fault arises at the write
  // and not at the open.
  fs::create_symlink("/dev/full", dir.path("_ZTV.INI"));
  expect_write_refused(run_install(dir));
  EXPECT_TRUE(fs::is_symlink(dir.path("_ZTV.INI")));
}

TEST(InstallFaults, AFolderInTheWayIsReported) {
  Scratch dir;
  // A folder can neither be opened for writing nor be replaced by renaming a file over it.
  fs::create_directory(dir.path("_ZTV.INI"));
  expect_write_refused(run_install(dir));
  EXPECT_TRUE(fs::is_directory(dir.path("_ZTV.INI")));
}

TEST(InstallFaults, ASymbolicLinkIsFollowedAndKept) {
  Scratch dir;
  fs::create_directory(dir.path("real"));
  dir.write("real/settings.ini", kOld);
  // The target is relative, so it is resolved from the folder that holds the link and not from the
  // current one.
  fs::create_symlink("real/settings.ini", dir.path("_ZTV.INI"));
  const auto r = run_install(dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path("_ZTV.INI")));
  // If the installer renamed its new file over the link, the link would be gone and this target
  // would still hold kOld.
  EXPECT_EQ(dir.read("real/settings.ini"), kVgaSettings);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"_ZTV.INI", "real"}));
  EXPECT_EQ(fs::directory_iterator(dir.path("real"))->path().filename(), "settings.ini");
}

// A link loop, or a chain longer than the system follows, cannot be written:
// the write error, and the links as they were.
TEST(InstallFaults, ALinkLoopIsRefusedAndTheLinksKept) {
  // Linux follows at most 40 links in one lookup, so this chain has 41: "_ZTV.INI" to L1, L1 to L2
  // and so on, up to L40, which points to "real".
  std::vector<std::pair<std::string, std::string>> chain;
  chain.reserve(41);
  for (int i = 0; i < 41; ++i)
    chain.emplace_back(i == 0 ? "_ZTV.INI" : "L" + std::to_string(i),
                       i == 40 ? "real" : "L" + std::to_string(i + 1));
  const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
      {{"_ZTV.INI", "_ZTV.INI"}},
      {{"_ZTV.INI", "B"}, {"B", "_ZTV.INI"}},
      chain,
  };
  for (const auto& links : cases) {
    SCOPED_TRACE(links.size());
    Scratch dir;
    for (const auto& [name, target] : links) fs::create_symlink(target, dir.path(name));
    // Taken before the run, so the later comparison shows both a lost link and an added file.
    const auto names = dir.names();
    expect_write_refused(run_install(dir));
    EXPECT_EQ(dir.names(), names);
    for (const auto& [name, target] : links) {
      // read_symlink throws when the path is not a link, so the test has to stop here first.
      ASSERT_TRUE(fs::is_symlink(dir.path(name))) << name;
      EXPECT_EQ(fs::read_symlink(dir.path(name)), target) << name;
    }
  }
}

TEST(InstallFaults, AnInstallerWaitsForTheFolderItWritesIn) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  zt::testing::FolderLockHolder lock(dir.dir());
  // This must be asserted before the thread starts: leaving the function with an unjoined
  // std::thread would terminate the whole test program.
  ASSERT_TRUE(lock.held());
  // Read here while the other thread may be setting it, hence atomic. The plain r is read only
  // after join().
  std::atomic<bool> done{false};
  zt::testing::RunResult r;
  std::thread run([&] {
    r = run_install(dir);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(done) << "the installer did not wait for the folder";
  // A run also waits a second after writing, so `done` could still be false after an early write.
  // The unchanged contents show that nothing was written.
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  // Must come before join(), which would otherwise wait for an installer that is itself waiting
  // for this lock.
  lock.release();
  run.join();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
}

// Installers at the same time each write the whole file in turn. (Each run
// waits a second after writing, so they run all at once rather than in
// rounds.)
TEST(InstallFaults, InstallersAtTheSameTimeLeaveOneWholeFile) {
  Scratch dir;
  const std::vector<std::string> videos = {"9,2", "3,1", "6,0", "4,1"};
  constexpr std::size_t kRuns = 16;
  // Sized in advance, so each thread writes to its own element and the vector is never reallocated
  // under them.
  std::vector<zt::testing::RunResult> results(kRuns);
  std::vector<std::thread> runs;
  runs.reserve(kRuns);
  for (std::size_t i = 0; i < kRuns; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run.
    runs.emplace_back([&, i] {
      // run_install would overwrite ZTV_VIDEO, so the program is started directly. With 16 runs
      // and four settings, each setting is used four times.
      RunOptions options;
      options.env["ZTV_VIDEO"] = videos[i % videos.size()];
      results[i] =
          zt::testing::run(zt::testing::program("install"), {}, "\n\n", dir.dir(), options);
    });
  }
  for (auto& run : runs) run.join();
  for (const auto& r : results) EXPECT_EQ(r.exit_code, 0);
  const auto written = dir.read("_ZTV.INI");
  const std::vector<std::string> whole = {kVgaSettings, install::testing::settings_for("3", "1"),
                                          install::testing::settings_for("6", "0"),
                                          install::testing::settings_for("4", "1")};
  // Which run writes last is not fixed, so each of the four results passes, but a mixture of two
  // matches none.
  EXPECT_NE(std::find(whole.begin(), whole.end(), written.value_or("")), whole.end());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallFaults, TheFolderIsSyncedAfterTheRename) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  zt::testing::RunResult r;
  const auto trace =
      zt::testing::trace_files(zt::testing::program("install"), {}, "\n\n", dir.dir(), &r);
  if (!trace) GTEST_SKIP() << "strace cannot be run here";
  EXPECT_EQ(r.exit_code, 0);
  // Without a rename in the trace the next check would find nothing to complain about and pass for
  // no reason.
  EXPECT_NE(trace->find("rename"), std::string::npos) << *trace;
  // A rename is sure to survive a power cut only once the folder itself has been synced.
  EXPECT_EQ(zt::testing::renames_without_folder_sync(*trace), std::vector<std::string>{}) << *trace;
  EXPECT_EQ(dir.read("_ZTV.INI"), kVgaSettings);
}

// Runs the installer with pipes and the given input, waits until its output
// holds `until`, then sends SIGINT; returns the exit code and all output.
std::pair<int, std::string> interrupt_at(const Scratch& dir, const std::string& video,
                                         const std::string& input, const std::string& until) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {-1, ""};
  const std::string path = zt::testing::program("install");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // After dup2 the copies on 0 and 1 are enough. If the child kept in[1], its own input could
    // never reach its end.
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    // _exit leaves without running the exit handlers and buffer flushes copied from the test
    // program.
    if (chdir(dir.dir().c_str()) != 0) _exit(126);
    setenv("ZTV_VIDEO", video.c_str(), 1);
    zt::testing::exec_program(path, {});
  }
  close(in[0]);
  // While the parent held this end open, read() below would not report the end of the output when
  // the child exits.
  close(out[1]);
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    return {-1, ""};
  std::string output;
  bool sent = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // The 100 ms limit brings the loop round to the deadline check even when the program is
    // silent.
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      output.append(buf, static_cast<std::size_t>(n));
    }
    // The search covers everything received so far, because the text may arrive split over several
    // reads. `sent` keeps it to one SIGINT.
    if (!sent && output.find(until) != std::string::npos) {
      kill(pid, SIGINT);
      sent = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // Without this the waitpid below could block for ever. The caller then sees 128 + 9 = 137.
      kill(pid, SIGKILL);
      break;
    }
  }
  // Closed only now, so that while the loop runs the program waits for input instead of reading
  // its end.
  close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An unhandled SIGINT would also give 128 + 2 = 130, so callers check the break message as well
  // as the code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

TEST(InstallFaults, BreakAtTheQuestionInPlainMode) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  const auto [code, out] = interrupt_at(dir, "7,0", "", "(Y/N)?\n");
  EXPECT_EQ(code, 130);
  EXPECT_TRUE(
      out.ends_with(install::testing::kWarning + "Control-Break pressed! Aborting program...\n"))
      << out;
  // Plain mode leaves out the bell that follows the message on a terminal.
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallFaults, BreakWhileTheSettingsFileIsOnTheScreen) {
  // The one-second wait after the file was written: the new file is complete.
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  const auto [code, out] = interrupt_at(dir, "9,2", "\n", "Write ZTV.INI ...\n");
  EXPECT_EQ(code, 130);
  EXPECT_TRUE(out.ends_with("Control-Break pressed! Aborting program...\n")) << out;
  const auto now = dir.read("_ZTV.INI");
  // The signal may arrive before or after the new file is put in place, so either whole text
  // passes, but no mixture.
  EXPECT_TRUE(now == kOld || now == kVgaSettings);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

TEST(InstallFaults, BreakOnATerminalRestoresItAndExits130) {
  Scratch dir;
  dir.write("_ZTV.INI", kOld);
  setenv("ZTV_VIDEO", "7,0", 1);  // the child inherits it
  zt::testing::PtySession session(zt::testing::program("install"), {}, dir.dir());
  // Removed again once the child has its copy, so later tests in this process do not inherit it.
  unsetenv("ZTV_VIDEO");
  ASSERT_TRUE(session.wait_for("(Y/N)?"));
  session.signal(SIGINT);
  EXPECT_EQ(session.wait_exit(), 130);
  // The escape sequence moves the cursor to row 24, column 1. The message and the bell have to
  // follow it directly.
  EXPECT_NE(session.output().find("\x1b[24;1HControl-Break pressed! Aborting program...\a"),
            std::string::npos);
  const termios after = session.settings();
  const termios& before = session.initial_settings();
  // These flags hold echo and line-by-line input, which a shell would miss if the program left
  // them switched off.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(dir.read("_ZTV.INI"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"_ZTV.INI"});
}

}  // namespace
