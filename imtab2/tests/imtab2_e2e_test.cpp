// IMTAB2 run as a user runs it: in a scratch folder, with a key on standard
// input, comparing the whole console text, the dictionary and the registry.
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
#include "testing/pty_session.h"

namespace {

using namespace imtab2::testing;
namespace fs = std::filesystem;

const std::string kUsage =
    "USAGE: IMTAB2 infile outfile\n"
    "This program converts input tables of phrase type\n"
    "to dictionary file to be used in ZTX's or ZTV's USER-DEFINED INPUT 2.\n"
    "\n"
    "EXAMPLE: IMTAB2 JPINYIN.B5 ZTXJP.DIC\n";

// Two lines of a regular table and the records they give.
const std::string kTable = "ab \xA4\x40\xC9\x40\r\nxyz \xA4\x40 \xC9\x40\r\n";

std::string rec(const std::string& content) {
  std::string r = content;
  r.resize(80, '\0');
  return r;
}

const std::string kRecords = rec("ab                  \xA3\x17\xB9\xC8") +
                             rec(std::string("xyz                 \xA3\x17\0 \xB9\xC8", 26));

RunResult imtab2(const Scratch& s, const std::vector<std::string>& args,
                 const RunOptions& options = {}, std::string_view keys = "\n") {
  RunResult r = run_imtab2(s, args, options, keys);
  EXPECT_EQ(r.err, "");  // the program writes nothing to standard error
  return r;
}

// What a folder held before a run, to show afterwards that nothing was lost,
// changed or left behind.
std::map<std::string, std::optional<std::string>> snapshot(const Scratch& s) {
  std::map<std::string, std::optional<std::string>> files;
  for (const std::string& name : s.names()) {
    if (!fs::is_regular_file(fs::symlink_status(s.path(name)))) {
      files[name] = std::nullopt;
      continue;
    }
    std::string bytes = *s.read(name);
    // A large file is held by its size and a hash, so a failure stays readable.
    if (bytes.size() > 1024)
      bytes = std::to_string(bytes.size()) + " bytes, hash " +
              std::to_string(std::hash<std::string>{}(bytes));
    files[name] = bytes;
  }
  return files;
}

// The old dictionary and registry that a failed run must leave alone.
void old_files(const Scratch& s) {
  s.write("t.b5", kTable);
  s.write("old.dic", "OLD DICTIONARY");
  s.write("_user2.dat", "old.dic 80 12345\r\n");
}

TEST(Imtab2, UsageTextAfterBannerAndKey) {
  const std::vector<std::vector<std::string>> arg_lists = {{}, {"t.b5"}, {"t.b5", "d.dic", "x"}};
  for (const auto& args : arg_lists) {
    for (std::string_view keys : {"\n", "q\n", ""}) {  // "" is end of input: the pause goes on
      SCOPED_TRACE(args.size());
      SCOPED_TRACE(keys);
      Scratch s;
      s.write("t.b5", kTable);
      const RunResult r = imtab2(s, args, {}, keys);
      EXPECT_EQ(r.out, kOpening + kUsage);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(s.names(), std::vector<std::string>{"t.b5"});
    }
  }
}

TEST(Imtab2, WaitsForTheKeyBeforeTheUsageText) {
  Scratch s;
  zt::testing::PtySession pty(zt::testing::program("IMTAB2"), {}, s.dir());
  ASSERT_TRUE(pty.wait_for("Press any key to continue..."));
  EXPECT_FALSE(pty.wait_for("USAGE", 300));
  pty.send("a");
  EXPECT_TRUE(pty.wait_for("EXAMPLE: IMTAB2 JPINYIN.B5 ZTXJP.DIC"));
  EXPECT_EQ(pty.wait_exit(), 2);
}

// Ctrl-C at the pause is the request to stop: nothing is written or replaced.
TEST(Imtab2, CtrlCAtThePauseStopsTheRun) {
  Scratch s;
  s.write("T", kTable);
  s.write("D", "old dictionary");
  s.write("_user2.dat", "OLD.DIC 80 1\r\n");
  zt::testing::PtySession pty(zt::testing::program("IMTAB2"), {"T", "D"}, s.dir());
  ASSERT_TRUE(pty.wait_for("Press any key to continue..."));
  for (int i = 0; i < 200 && (pty.settings().c_lflag & ICANON); ++i) usleep(5000);
  pty.send("\x03");
  EXPECT_EQ(pty.wait_exit(), 130);
  EXPECT_TRUE(pty.output().ends_with("Press any key to continue...")) << pty.output();
  EXPECT_EQ(s.read("D"), "old dictionary");
  EXPECT_EQ(s.read("_user2.dat"), "OLD.DIC 80 1\r\n");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user2.dat"}));
  EXPECT_EQ(pty.settings().c_lflag, pty.initial_settings().c_lflag);
}

TEST(Imtab2, WritesRecordsAndRegistry) {
  struct Run {
    const char* name;
    std::string table;
    std::string dictionary_name;
    std::string records;
    std::string registry;
    std::string dots;
  };
  const Run runs[] = {
      {"regular CR LF table", kTable, "d.dic", kRecords, "d.dic 80 2\r\n", ".."},
      {"lines ended by LF alone", "ab \xA4\x40\xC9\x40\nxyz \xA4\x40 \xC9\x40\n", "D.DIC", kRecords,
       "D.DIC 80 2\r\n", ".."},
      {"last line without line end", "ab \xA4\x40\xC9\x40\r\nxyz \xA4\x40 \xC9\x40", "d.dic",
       kRecords, "d.dic 80 2\r\n", ".."},
      {"name as typed, with its folder", kTable, "./sub/../sub/P.DIC", kRecords,
       "./sub/../sub/P.DIC 80 2\r\n", ".."},
      {"empty table", "", "d.dic", "", "d.dic 80 0\r\n", ""},
      {"25 bytes without line end", std::string(25, 'a'), "d.dic", rec(std::string(25, 'a')),
       "d.dic 80 1\r\n", "..."},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    Scratch s;
    fs::create_directory(s.path("sub"));
    s.write("t.b5", run.table);
    s.write("_user2.dat", "some.older.dictionary.name 80 99999\r\n");
    const RunResult r = imtab2(s, {"t.b5", run.dictionary_name});
    EXPECT_EQ(r.out, kOpening + "Writing data" + run.dots);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.read(run.dictionary_name), run.records);
    EXPECT_EQ(s.read("_user2.dat"), run.registry);
  }
}

TEST(Imtab2, ReplacesAnOldDictionaryAndKeepsItsMode) {
  Scratch s;
  old_files(s);
  chmod(s.path("old.dic").c_str(), 0640);
  const RunResult r = imtab2(s, {"t.b5", "old.dic"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("old.dic"), kRecords);
  EXPECT_EQ(s.read("_user2.dat"), "old.dic 80 2\r\n");
  EXPECT_EQ(fs::status(s.path("old.dic")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"_user2.dat", "old.dic", "t.b5"}));
}

TEST(Imtab2, SizeLimitAndLineCountBeyond16Bits) {
  Scratch s;
  old_files(s);
  // 131070 empty lines: the largest table, and more lines than 65535.
  s.write("max.b5", std::string(131070, '\n'));
  RunResult r = imtab2(s, {"max.b5", "max.dic"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kOpening + "Writing data" + std::string(13107, '.'));
  EXPECT_EQ(s.read("max.dic"), std::string(std::size_t{131070} * 80, '\0'));
  EXPECT_EQ(s.read("_user2.dat"), "max.dic 80 131070\r\n");

  old_files(s);
  s.write("big.b5", std::string(131071, '\n'));
  const auto before = snapshot(s);
  r = imtab2(s, {"big.b5", "old.dic"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kOpening + "Error: big.b5 too long!\n");
  EXPECT_EQ(snapshot(s), before);
}

// Every stop prints its message, exits with 1, and leaves the folder as it was.
TEST(Imtab2, EachFailureLeavesTheOldFiles) {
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
    const auto before = snapshot(s);
    const RunResult r = imtab2(s, f.args);
    EXPECT_EQ(r.out, kOpening + f.out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(snapshot(s), before);
  }
}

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
    c.setup(s);
    const auto before = snapshot(s);
    RunOptions as_nobody;
    as_nobody.user = "nobody";
    const RunResult r = imtab2(s, c.args, as_nobody);
    EXPECT_EQ(r.out, kOpening + c.out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(s.read("old.dic"), kRecords);
      EXPECT_EQ(s.read("_user2.dat"), "old.dic 80 2\r\n");
    } else {
      EXPECT_EQ(snapshot(s), before);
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
  const RunResult r = imtab2(s, {"t.b5", "/dev/full"});
  EXPECT_EQ(r.out, kOpening + "Writing data..\nCan not write /dev/full!\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(s), before);
}

TEST(Imtab2, FileSizeLimitKeepsTheOldDictionary) {
  Scratch s;
  old_files(s);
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
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  const std::string path = zt::testing::program("IMTAB2");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    if (chdir(s.dir().c_str()) != 0) _exit(126);
    zt::testing::exec_program(path, args);
  }
  close(in[0]);
  close(out[1]);
  if (write(in[1], "\n", 1) != 1) return -1;
  close(in[1]);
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
    for (int i = 0; i < 500 && !both_started; ++i) {
      both_started = s.names().size() == before.size() + 2;
      if (!both_started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(both_started);
    kill(pid, sig);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_EQ(ended, pid) << "the program did not end on the signal";
    close(out_fd);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_EQ(snapshot(s), before);
  }
}

TEST(Imtab2, NamesAreTakenWhole) {
  const std::string long_dirs = std::string(100, 'D') + "/" + std::string(100, 'E');
  const std::string path300 = long_dirs + "/" + std::string(94, 'f') + ".dic";
  ASSERT_EQ(path300.size(), 300u);
  const std::string name250 = std::string(246, 'n') + ".dic";
  struct Named {
    const char* name;
    std::string table;
    std::string dictionary;
  };
  const Named cases[] = {
      {"percent signs", "100%s%n.b5", "%d%s%n%x.dic"},
      {"spaces in the table's name", "my table.b5", "my-dict.dic"},
      {"BIG5 bytes", "\xA4\xA4\xA4\xE5.b5", "\xB5\xFC\xA8\xE5.dic"},
      {"UTF-8", "詞表.b5", "詞典.dic"},
      {"a 300-character path", "t.b5", path300},
      {"a 250-character name", "t.b5", name250},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fs::create_directories(s.path(long_dirs));
    s.write(c.table, kTable);
    const RunResult r = imtab2(s, {c.table, c.dictionary});
    EXPECT_EQ(r.out, kOpening + "Writing data..");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.read(c.dictionary), kRecords);
    EXPECT_EQ(s.read("_user2.dat"), c.dictionary + " 80 2\r\n");
  }
}

TEST(Imtab2, NamesInMessagesAreTakenWhole) {
  const std::string name300 = std::string(296, 'x') + ".dic";
  struct Named {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  const Named cases[] = {
      {"percent signs in a missing table", {"%s%n%d.b5", "d.dic"}, "Can not open %s%n%d.b5!\n"},
      {"a 300-character table name", {name300, "d.dic"}, "Can not open " + name300 + "!\n"},
      {"a 300-character dictionary name", {"t.b5", name300}, "Can not write " + name300 + "!\n"},
      {"non-ASCII folder missing",
       {"t.b5", "\xA4\xA4/d %s.dic"},
       "Can not write \xA4\xA4/d %s.dic!\n"},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    old_files(s);
    const auto before = snapshot(s);
    const RunResult r = imtab2(s, c.args);
    EXPECT_EQ(r.out, kOpening + c.out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(snapshot(s), before);
  }
}

}  // namespace
