// IMTAB1 against full disks, read-only files and folders, odd inputs, a run
// stopped by a signal, one file under two names and unusual file names:
// each run shows its message and exit code, and no earlier file is lost or
// left half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "imtab1_run.h"

namespace {

using namespace imtab1::testing;
namespace fs = std::filesystem;

const std::string kWriting = "Writing data to ";

TEST(Imtab1Faults, FullDiskAsDictionary) {
  Scratch s;
  fill(s);
  // /dev/full can be opened but refuses every write with "no space left", so the failure comes
  // only after the line that announces the writing.
  const RunResult r = run_imtab1(s, {"T", "/dev/full"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string tail = "Writing data to /dev/full\nCan not write output file!";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.find("successfully"), std::string::npos);
  expect_old_files(s);
}

TEST(Imtab1Faults, FileSizeLimitReachedWhileWriting) {
  Scratch s;
  fill(s);
  s.write("T", numbered_table(1000));  // a dictionary of 10000 bytes
  RunOptions options;
  // The limit falls inside the 10000 bytes of the dictionary, so its writing fails part of the
  // way, and the half-written file must be neither put in place nor left in the folder.
  options.file_size_limit = 4096;
  const RunResult r = run_imtab1(s, {"T", "D"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Writing data to D\nCan not write output file!"), std::string::npos);
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
}

// Root may write anything, so these run as nobody.
TEST(Imtab1Faults, ReadOnlyFilesAndFolderRunAsNobody) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  RunOptions nobody;
  nobody.user = "nobody";
  struct Case {
    const char* name;
    fs::perms dictionary, registry, folder;
    int exit_code;
    std::string console;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms open_folder = fs::perms::all;
  // Others may enter and list this folder but create nothing in it, which is enough to stop a run
  // that writes new files beside the old ones.
  const fs::perms closed_folder = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
  // Each refusal has one cause, with the other two permissions left open. The read-only files
  // stand in a folder where nobody could replace them by a rename, so the program has to respect
  // the permissions of the file itself. The console text is compared only when the run fails,
  // hence the empty string in the first case.
  const Case cases[] = {
      {"everything writable", rw, rw, open_folder, 0, ""},
      {"read-only dictionary", ro, rw, open_folder, 1, "Can not write output file!"},
      {"read-only registry", rw, ro, open_folder, 1, "Can not write output file!"},
      {"read-only folder", rw, rw, closed_folder, 1, "Can not write output file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(s);
    s.open_to_all();
    // Set after open_to_all, so that the case's own permissions are the ones the run meets.
    fs::permissions(s.path("D"), c.dictionary);
    fs::permissions(s.path("_user1.dat"), c.registry);
    fs::permissions(s.dir(), c.folder);
    const RunResult r = run_imtab1(s, {"T", "D"}, nobody);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(s.read("D"), kDictionary);
      EXPECT_EQ(s.read("_user1.dat"), "D 10 2\r\r\n");
      // The replacement keeps the old file's permissions.
      EXPECT_EQ(fs::status(s.path("D")).permissions(), rw);
    } else {
      EXPECT_EQ(after_opening(r), c.console);
      expect_old_files(s);
    }
  }
}

TEST(Imtab1Faults, TablesThatCannotBeRead) {
  Scratch s;
  s.write("_user1.dat", kOldRegistry);
  fs::create_directory(s.path("DIR"));
  // Longer than the 255 bytes that the usual Linux file systems allow for one name.
  const std::string long_name(300, 't');
  for (const std::string& table : {std::string("DIR"), std::string("NOSUCH"), long_name}) {
    SCOPED_TRACE(table.substr(0, 20));
    const RunResult r = run_imtab1(s, {table, "D"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), "Input file not found!");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"DIR", "_user1.dat"}));
    EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  }
}

// /proc/self/mem opens as a regular file, but reading its first page fails.
TEST(Imtab1Faults, AReadErrorInTheTable) {
  Scratch s;
  fill(s);
  const RunResult r = run_imtab1(s, {"/proc/self/mem", "D"});
  EXPECT_EQ(r.exit_code, 1);
  // "Reading data..." shows that the open succeeded and the read failed; the interactive form then
  // gives the same message as for a missing table.
  EXPECT_EQ(after_opening(r), "Reading data...\nInput file not found!");
  expect_old_files(s);
}

TEST(Imtab1Faults, DictionariesThatCannotBeCreated) {
  Scratch s;
  fill(s);
  fs::create_directory(s.path("DIR"));
  // A folder in the place of the file, and a file in a folder that does not exist. Neither run
  // gets as far as "Reading data...", so the dictionary is tried before the table is read.
  for (const std::string& name : {std::string("DIR"), std::string("NOSUCH/D")}) {
    SCOPED_TRACE(name);
    const RunResult r = run_imtab1(s, {"T", name});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), "Can not write output file!");
    expect_old_files(s, {"D", "DIR", "T", "_user1.dat"});
  }
}

TEST(Imtab1Faults, AnUnreadableTableRunAsNobody) {
  if (!zt::testing::can_run_as_another_user()) GTEST_SKIP() << "needs root to run as nobody";
  Scratch s;
  fill(s);
  s.open_to_all();
  fs::permissions(s.path("T"), fs::perms::owner_read | fs::perms::owner_write);
  RunOptions nobody;
  nobody.user = "nobody";
  const RunResult r = run_imtab1(s, {"T", "NEW"}, nobody);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_opening(r), "Input file not found!");
  expect_old_files(s);
}

// IMTAB1 reads its table once, front to back, so a pipe is as good as a
// file; it waits for the pipe's writer, however late it comes.
TEST(Imtab1Faults, TableFromANamedPipe) {
  Scratch s;
  ASSERT_EQ(mkfifo(s.path("T").c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Without a reader the open fails at once; give up after a while.
    int fd = -1;
    // 500 tries, 20 ms apart, make about ten seconds.
    for (int i = 0; i < 500 && fd < 0; ++i) {
      fd = open(s.path("T").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fd < 0) return;
    // Back to blocking writes: the table is larger than the pipe, and a write to a full pipe would
    // otherwise fail with EAGAIN and cut the table short.
    fcntl(fd, F_SETFL, 0);
    const std::string table = numbered_table(3000) + kTable;  // more than a pipe holds
    // A write may take only a part of the bytes, so the loop goes on from where it stopped.
    for (std::size_t done = 0; done < table.size();) {
      const ssize_t n = write(fd, table.data() + done, table.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  });
  const RunResult r = run_imtab1(s, {"T", "D"});
  // A std::thread destroyed before it is joined ends the whole test program.
  writer.join();
  EXPECT_EQ(r.exit_code, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  EXPECT_NE(r.out.find("Total line= 3002\n"), std::string::npos);
  EXPECT_EQ(s.read("D").value_or("").size(), 3002u * 10u);
  EXPECT_EQ(s.read("_user1.dat"), "D 10 3002\r\r\n");
}

// Starts IMTAB1 with its console going to a pipe nobody reads, so it stalls
// in the middle of the run, its new files open; then sends the signal.
int stop_in_the_middle(const Scratch& s, int sig, bool* files_were_open) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string path = zt::testing::program("IMTAB1");
  const pid_t pid = fork();
  if (pid == 0) {
    // An empty standard input lets the opening pause end at once.
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // The child must not keep a reading end of its own; the parent's is the only one.
    close(out[0]);
    close(out[1]);
    if (chdir(s.dir().c_str()) != 0) _exit(126);
    zt::testing::exec_program(path, {"T", "D"});
  }
  // The parent gives up the writing end but keeps out[0] open without reading it. Closing that one
  // too early would end the program by SIGPIPE instead of letting it stall.
  close(out[1]);
  *files_were_open = false;
  for (int i = 0; i < 500 && !*files_were_open; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    *files_were_open = s.names().size() == 5;  // the old three and two temporaries
  }
  // The files exist before the pipe is full, so the run gets a little longer to reach the point
  // where it stalls.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  // -1 also stands for a run that ended by itself, so a program that catches the signal must still
  // die of it to pass.
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(Imtab1Faults, ARunStoppedBySignalKeepsTheOldFiles) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(sig);
    Scratch s;
    fill(s);
    // At 16000 rows the "Reading Line" messages alone come to about 300 KB, far more than the
    // usual 64 KB of a Linux pipe, so the run cannot finish before the signal.
    const std::string table = numbered_table(16000);
    s.write("T", table);
    bool files_were_open = false;
    EXPECT_EQ(stop_in_the_middle(s, sig, &files_were_open), sig);
    EXPECT_TRUE(files_were_open);
    EXPECT_EQ(s.read("T"), table);
    EXPECT_EQ(s.read("D"), kOldDictionary);
    EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
    // A catchable signal removes the temporaries; SIGKILL cannot be caught.
    if (sig != SIGKILL) {
      EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
    }
  }
}

TEST(Imtab1Faults, OneFileUnderTwoNames) {
  struct Case {
    std::string table, dictionary, message;
  };
  const std::string same = "The output file is the input file!";
  const std::string registry = "The output file can not be _USER1.DAT!";
  // The same file is reached by an equal name, another spelling, a hard link and a symbolic link
  // from either side, so comparing names as text would miss most of these. A match with the
  // registry has its own message, which depends on whether the dictionary or the table is the one
  // that matches.
  const Case cases[] = {
      {"T", "T", same},
      {"T", "./T", same},
      {"T", "HARD", same},
      {"T", "SOFT", same},
      {"SOFT", "T", same},
      {"T", "_user1.dat", registry},
      {"T", "./_user1.dat", registry},
      {"T", "REGLINK", registry},
      // The registry replaced at the end would be the table.
      {"_user1.dat", "D", "The input file can not be _USER1.DAT!"},
      {"REGLINK", "D", "The input file can not be _USER1.DAT!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " " + c.dictionary);
    Scratch s;
    s.write("T", kTable);
    s.write("_user1.dat", kOldRegistry);
    fs::create_hard_link(s.path("T"), s.path("HARD"));
    fs::create_symlink("T", s.path("SOFT"));
    fs::create_symlink("_user1.dat", s.path("REGLINK"));
    const RunResult r = run_imtab1(s, {c.table, c.dictionary});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), c.message);
    expect_old_files(s, {"HARD", "REGLINK", "SOFT", "T", "_user1.dat"});
  }
}

TEST(Imtab1Faults, TheRegistryNameIsRefusedBeforeTheRegistryExists) {
  Scratch s;
  s.write("T", kTable);
  // With no registry in the folder there is no existing file to compare with, so the name alone
  // has to be recognised, and the refusal must not create it.
  const RunResult r = run_imtab1(s, {"T", "_user1.dat"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_opening(r), "The output file can not be _USER1.DAT!");
  EXPECT_EQ(s.names(), std::vector<std::string>{"T"});
}

// (A dictionary's name holds no blank, which its registry line could not
// carry; the table's may.)
TEST(Imtab1Faults, UnusualNamesAreTakenWhole) {
  std::string deep;  // 300 characters with folder parts
  for (int i = 0; i < 6; ++i) deep += std::string(40, 'd') + "/";
  // Six parts of 41 characters make 246, so 54 more are added. The whole path has 300 characters,
  // but no part of it comes near the limit for one name.
  deep += std::string(300 - deep.size(), 'f');
  // The first name has percent signs that a printf format would interpret, and the fourth has
  // bytes that are not valid UTF-8. The last one has the full 255 characters usual for one name,
  // so a temporary file named by adding to it could not be created.
  const std::vector<std::string> names = {
      "%s%n%d%x.dic",         "my-dict.dic", "\xE5\xAD\x97\xE5\x85\xB8.dic",
      "\xD7\xD6\xB5\xE4.dic", deep,          std::string(255, 'n'),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    Scratch s;
    s.write(name.substr(0, 2) == "my" ? "my table" : "T", kTable);
    const std::string table = name.substr(0, 2) == "my" ? "my table" : "T";
    const auto slash = name.rfind('/');
    // IMTAB1 does not create missing folders, so the test has to.
    if (slash != std::string::npos) fs::create_directories(s.path(name.substr(0, slash)));
    const RunResult r = run_imtab1(s, {table, name});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.read(name), kDictionary);
    EXPECT_EQ(s.read("_user1.dat"), name + " 10 2\r\r\n");
    std::string success = table;
    success.append(" has been successfully converted to ").append(name);
    EXPECT_NE(r.out.find("\n" + success + "\n"), std::string::npos);
  }
}

TEST(Imtab1Faults, ANameTooLongForTheSystem) {
  Scratch s;
  fill(s);
  // The same length as the deep path above, but in a single part, which the file system refuses.
  const std::string name(300, 'n');
  const RunResult r = run_imtab1(s, {"T", name});
  EXPECT_EQ(r.exit_code, 1);
  // A name the system can never hold is refused before the table is read.
  EXPECT_EQ(after_opening(r), "Can not write output file!");
  expect_old_files(s);
}

TEST(Imtab1Faults, ASymbolicLinkIsFollowedAndStays) {
  Scratch s;
  fill(s);
  fs::create_directory(s.path("real"));
  s.write("real/old.dic", kOldDictionary);
  fs::create_symlink("real/old.dic", s.path("LINK"));
  const RunResult r = run_imtab1(s, {"T", "LINK"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(s.path("LINK")));
  // The new dictionary replaces the file that the link leads to. Replacing LINK itself would leave
  // this one old and turn the link into a plain file. The registry still carries the name as
  // typed.
  EXPECT_EQ(s.read("real/old.dic"), kDictionary);
  EXPECT_EQ(s.read("_user1.dat"), "LINK 10 2\r\r\n");
}

}  // namespace
