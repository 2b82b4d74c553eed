// IMTAB2 meeting faults on a POSIX system: an old dictionary's mode, a FIFO,
// links, read-only files and folders for another user, a full disk, a file
// size limit and signals in the middle of the writing. Each failure leaves
// the old dictionary and registry as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "imtab2_run.h"

namespace {

using namespace imtab2::testing;
namespace fs = std::filesystem;

TEST(Imtab2, ReplacesAnOldDictionaryAndKeepsItsMode) {
  Scratch s;
  old_files(s);
  // A mode that a newly created file would not get under the common umask of 022, which gives
  // 0644, so keeping it must be a deliberate step of the program.
  chmod(s.path("old.dic").c_str(), 0640);
  const RunResult r = imtab2_run(s, {"t.b5", "old.dic"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("old.dic"), kRecords);
  EXPECT_EQ(s.read("_user2.dat"), "old.dic 80 2\r\n");
  EXPECT_EQ(fs::status(s.path("old.dic")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The exact list also shows that no temporary file stays beside the three.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"_user2.dat", "old.dic", "t.b5"}));
}

// Every stop prints its message, exits with 1, and leaves the folder as it was.
TEST(Imtab2, EachFailureLeavesTheOldFiles) {
  // `setup` is a plain function pointer, so the lambdas in the table cannot capture anything; they
  // reach the folder through their argument alone.
  struct Failure {
    const char* name;
    void (*setup)(const Scratch&);
    std::vector<std::string> args;
    std::string out;
  };
  auto none = [](const Scratch&) {};
  const Failure failures[] = {
      {"table missing", none, {"missing.b5", "old.dic"}, "Can not open missing.b5!\n"},
      {"table is a folder",
       [](const Scratch& s) { fs::create_directory(s.path("dir")); },
       {"dir", "old.dic"},
       "Can not open dir!\n"},
      {"table is a FIFO",
       [](const Scratch& s) { mkfifo(s.path("fifo").c_str(), 0600); },
       {"fifo", "old.dic"},
       "Can not open fifo!\n"},
      {"dictionary folder missing", none, {"t.b5", "nodir/d.dic"}, "Can not write nodir/d.dic!\n"},
      {"dictionary is a folder",
       [](const Scratch& s) { fs::create_directory(s.path("dir")); },
       {"t.b5", "dir"},
       "Can not write dir!\n"},
      {"registry is a folder",
       [](const Scratch& s) {
         // old_files() has already written a regular file of this name, which must go before a
         // folder can take its place.
         fs::remove(s.path("_user2.dat"));
         fs::create_directory(s.path("_user2.dat"));
       },
       {"t.b5", "old.dic"},
       "File writing error!"},
      {"line too long",
       [](const Scratch& s) { s.write("long.b5", "ab\r\n" + std::string(80, 'x') + "\r\nc\r\n"); },
       {"long.b5", "old.dic"},
       "Writing data.........\nError in 2... Line too long (must be <=80 )!"},
      {"last line too long",
       [](const Scratch& s) { s.write("long.b5", std::string(85, 'x')); },
       {"long.b5", "old.dic"},
       "Writing data.........\nError in 1... Line too long (must be <=80 )!"},
      // Two names of one file.
      {"dictionary is the table",
       none,
       {"t.b5", "./t.b5"},
       "Error: the dictionary ./t.b5 is the table itself!\n"},
      {"dictionary is a hard link to the table",
       [](const Scratch& s) { fs::create_hard_link(s.path("t.b5"), s.path("link")); },
       {"t.b5", "link"},
       "Error: the dictionary link is the table itself!\n"},
      {"dictionary is a symbolic link to the table",
       [](const Scratch& s) { fs::create_symlink("t.b5", s.path("link")); },
       {"t.b5", "link"},
       "Error: the dictionary link is the table itself!\n"},
      {"dictionary is the registry",
       none,
       {"t.b5", "_user2.dat"},
       "Error: the dictionary _user2.dat is the registry _user2.dat!\n"},
      {"dictionary is the registry under another name",
       none,
       {"t.b5", "./_user2.dat"},
       "Error: the dictionary ./_user2.dat is the registry _user2.dat!\n"},
      {"dictionary leads to the registry",
       [](const Scratch& s) { fs::create_symlink("_user2.dat", s.path("reg.dic")); },
       {"t.b5", "reg.dic"},
       "Error: the dictionary reg.dic is the registry _user2.dat!\n"},
      {"empty dictionary name", none, {"t.b5", ""}, "Can not write !\n"},
      {"empty table name", none, {"", "old.dic"}, "Can not open !\n"},
      {"table is the registry",
       none,
       {"./_user2.dat", "new.dic"},
       "Error: the table ./_user2.dat is the registry _user2.dat!\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Scratch s;
    old_files(s);
    f.setup(s);
    // Taken after setup, so the links, folders and FIFOs it made count as the state to keep. The
    // snapshot enters them without content, so a link replaced by a regular file would show as a
    // difference.
    const auto before = snapshot(s);
    const RunResult r = imtab2_run(s, f.args);
    EXPECT_EQ(r.out, kOpening + f.out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(snapshot(s), before);
  }
}

// Uses lchown, so a symbolic link itself would change hands and not its target. The ASSERT macros
// need a function that returns void, and a failure ends this helper, not the test that called it.
void give_to_nobody(const Scratch& s, const std::string& name) {
  const passwd* pw = getpwnam("nobody");
  ASSERT_NE(pw, nullptr);
  ASSERT_EQ(lchown(s.path(name).c_str(), pw->pw_uid, pw->pw_gid), 0);
}

// Permission bits do not stop root, so these runs are made as nobody.
TEST(Imtab2, ReadOnlyFilesAndFoldersAsNobody) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  struct ReadOnly {
    const char* name;
    void (*setup)(const Scratch&);
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  };
  // The control case shows that a run as nobody can succeed, so the other cases fail because of
  // what their setup changed. A read-only old file in a writable folder could still be replaced by
  // a rename; the program is expected to refuse that too. In the read-only folder neither output
  // can be created, and the message expected is the registry's.
  const ReadOnly cases[] = {
      {"writable folder and files (control)",
       [](const Scratch&) {},
       {"t.b5", "old.dic"},
       "Writing data..",
       0},
      {"read-only old dictionary",
       [](const Scratch& s) { chmod(s.path("old.dic").c_str(), 0444); },
       {"t.b5", "old.dic"},
       "Can not write old.dic!\n",
       1},
      {"read-only old registry",
       [](const Scratch& s) { chmod(s.path("_user2.dat").c_str(), 0444); },
       {"t.b5", "old.dic"},
       "File writing error!",
       1},
      {"read-only folder",
       [](const Scratch& s) { chmod(s.dir().c_str(), 0555); },
       {"t.b5", "old.dic"},
       "File writing error!",
       1},
      {"read-only folder of the dictionary",
       [](const Scratch& s) {
         // The old dictionary itself is writable by all; it is the folder's mode 0555 that keeps a
         // new file from being created beside it.
         fs::create_directory(s.path("ro"));
         s.write("ro/old.dic", "OLD");
         chmod(s.path("ro/old.dic").c_str(), 0666);
         chmod(s.path("ro").c_str(), 0555);
       },
       {"t.b5", "ro/old.dic"},
       "Can not write ro/old.dic!\n",
       1},
      {"unreadable table",
       [](const Scratch& s) {
         // The table already belongs to nobody at this point, and an owner could read it with mode
         // 0600, so it is handed back to root first.
         lchown(s.path("t.b5").c_str(), 0, 0);
         chmod(s.path("t.b5").c_str(), 0600);
       },
       {"t.b5", "old.dic"},
       "Can not open t.b5!\n",
       1},
  };
  for (const ReadOnly& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    old_files(s);
    s.open_to_all();
    for (const char* name : {"t.b5", "old.dic", "_user2.dat"}) give_to_nobody(s, name);
    // Runs after the files have changed hands, since some cases take ownership or access away
    // again.
    c.setup(s);
    const auto before = snapshot(s);
    RunOptions as_nobody;
    as_nobody.user = "nobody";
    const RunResult r = imtab2_run(s, c.args, as_nobody);
    EXPECT_EQ(r.out, kOpening + c.out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(s.read("old.dic"), kRecords);
      EXPECT_EQ(s.read("_user2.dat"), "old.dic 80 2\r\n");
    } else {
      EXPECT_EQ(snapshot(s), before);
      // The snapshot notes a folder without looking inside, so the old dictionary in it needs its
      // own check.
      if (fs::exists(s.path("ro"))) {
        EXPECT_EQ(s.read("ro/old.dic"), "OLD");
      }
    }
  }
}

TEST(Imtab2, FullDiskKeepsTheOldRegistry) {
  Scratch s;
  old_files(s);
  const auto before = snapshot(s);
  // Each write to /dev/full fails with "no space left on device". The dots come before the
  // message, so the failure is met after the conversion, when a new registry could already be
  // under way.
  const RunResult r = imtab2_run(s, {"t.b5", "/dev/full"});
  EXPECT_EQ(r.out, kOpening + "Writing data..\nCan not write /dev/full!\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(s), before);
}

TEST(Imtab2, FileSizeLimitKeepsTheOldDictionary) {
  Scratch s;
  old_files(s);
  // The limit of 4 blocks below is 2048 bytes at 512 a block, or 4096 at 1024, and the records
  // exceed it either way. Going over raises SIGXFSZ, which ends a process by default, so exit code
  // 1 shows that the signal is dealt with. The 200 line ends give 20 dots.
  s.write("t.b5", std::string(200, '\n'));  // 16000 bytes of records
  const auto before = snapshot(s);
  // A plain shell limit: the program itself must turn the limit into a failed write.
  const RunResult r = zt::testing::run("/bin/sh",
                                       {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"",
                                        zt::testing::program("IMTAB2"), "t.b5", "old.dic"},
                                       "\n", s.dir());
  EXPECT_EQ(r.out, kOpening + "Writing data" + std::string(20, '.') + "\nCan not write old.dic!\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(s), before);
}

// Starts IMTAB2 with its standard output on a one-page pipe that is not read,
// so that it blocks while printing its progress dots, after both new files
// have been started beside the old ones.
pid_t start_blocked(const Scratch& s, const std::vector<std::string>& args, int& out_fd) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  // Linux's own fcntl command. With the default pipe size, commonly 65536 bytes, the 13107 dots of
  // the largest table would fit and the program would not block.
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  const std::string path = zt::testing::program("IMTAB2");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // Only the duplicates on 0 and 1 stay open. A copy of in[1] kept here would stop the program
    // from ever seeing the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    // _exit leaves out the exit handlers and stream buffers copied from the test process by fork.
    if (chdir(s.dir().c_str()) != 0) _exit(126);
    zt::testing::exec_program(path, args);
  }
  close(in[0]);
  close(out[1]);
  // This key answers the pause after the banner; without it the program would wait there and never
  // start on its files.
  if (write(in[1], "\n", 1) != 1) return -1;
  close(in[1]);
  // The caller must keep this end open until the program has ended: closing it earlier would turn
  // the blocked write into SIGPIPE or a write error.
  out_fd = out[0];
  return pid;
}

TEST(Imtab2, SignalWhileWritingKeepsTheOldFiles) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Scratch s;
    old_files(s);
    s.write("t.b5", std::string(131070, '\n'));
    const auto before = snapshot(s);
    int out_fd = -1;
    const pid_t pid = start_blocked(s, {"t.b5", "old.dic"}, out_fd);
    ASSERT_GT(pid, 0);
    // Both replacements exist beside the old files while the program is blocked.
    bool both_started = false;
    // Waits up to 5 seconds (500 times 10 ms) for the three old names to become five. A signal
    // sent sooner would not show that started replacements are cleaned up.
    for (int i = 0; i < 500 && !both_started; ++i) {
      both_started = s.names().size() == before.size() + 2;
      if (!both_started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(both_started);
    kill(pid, sig);
    int status = 0;
    pid_t ended = 0;
    // WNOHANG with a limit of about 10 seconds keeps a program that ignores the signal from
    // hanging the whole test run.
    for (int i = 0; i < 1000 && ended == 0; ++i) {
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Ends and reaps the child before the assertion below leaves the test; `ended` stays 0, so
    // that assertion still fails.
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_EQ(ended, pid) << "the program did not end on the signal";
    close(out_fd);
    // The program must die of the signal itself, not exit with a code of its own, so that a
    // calling shell can see what stopped it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_EQ(snapshot(s), before);
  }
}

}  // namespace
