// IMTAB1's dictionary and registry line as one change, tried as an attacker
// would: a registry that fails at the end, names that lead to the registry
// through dangling links, link loops, runs at the same time, and a power loss
// after the run (the folder synced).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "imtab1_run.h"
#include "testing/races.h"

namespace {

using namespace imtab1::testing;
namespace fs = std::filesystem;

// Runs with the test tool that acts between the program's steps.
RunOptions between_steps() {
  RunOptions options;
  options.env["LD_PRELOAD"] = ZT_BETWEEN_STEPS_LIBRARY;
  // The sanitizers' runtime would otherwise insist on being loaded first.
  options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return options;
}

std::string tail_of(const std::string& out, std::size_t n) {
  return out.size() < n ? out : out.substr(out.size() - n);
}

// The registry fails only after the dictionary is complete: the old
// dictionary stays, and nothing is left beside it.
TEST(Imtab1Pair, ARegistryThatFailsAtTheEndKeepsTheOldDictionary) {
  const std::string long_name = std::string(200, 'd');
  struct Case {
    const char* name;
    std::string dictionary;
    void (*setup)(const Scratch&, const std::string&);
    RunOptions options;
  };
  RunOptions small_files;
  small_files.file_size_limit = 100;  // the dictionary is 20 bytes, its registry line 211
  const Case cases[] = {
      {"registry a link to a full device",
       "D",
       [](const Scratch& s, const std::string&) {
         fs::remove(s.path("_user1.dat"));
         fs::create_symlink("/dev/full", s.path("_user1.dat"));
       },
       {}},
      {"registry line past the file size limit", long_name,
       [](const Scratch& s, const std::string& name) { s.write(name, kOldDictionary); },
       small_files},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(s);
    c.setup(s, c.dictionary);
    const auto names = s.names();
    const RunResult r = run_imtab1(s, {"T", c.dictionary}, c.options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.ends_with("\nCan not write output file!")) << tail_of(r.out, 100);
    EXPECT_EQ(r.out.find("successfully"), std::string::npos);
    EXPECT_EQ(s.read(c.dictionary), kOldDictionary);
    EXPECT_EQ(s.read("T"), kTable);
    EXPECT_EQ(s.names(), names);
  }
}

// While the run is held in the middle, the registry's name is taken by a
// folder, so its rename fails after the dictionary's could have succeeded.
TEST(Imtab1Pair, ARegistryRenameThatFailsPutsTheOldDictionaryBack) {
  Scratch s;
  fill(s);
  s.write("T", numbered_table(16000));
  zt::testing::StalledRun run(zt::testing::program("IMTAB1"), {"T", "D"}, "\n", s.dir());
  ASSERT_TRUE(zt::testing::wait_for_names(s, 5));  // the old three and two temporaries
  fs::remove(s.path("_user1.dat"));
  fs::create_directory(s.path("_user1.dat"));
  const RunResult r = run.finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with("\nCan not write output file!")) << tail_of(r.out, 100);
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_TRUE(fs::is_directory(s.path("_user1.dat")));
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
}

// A signal that ends the program arrives between the two renames: it takes
// effect only after both, so the pair on disk matches (both new).
TEST(Imtab1Pair, ASignalBetweenTheTwoRenamesWaitsForTheSecond) {
  for (bool old_registry : {true, false}) {
    SCOPED_TRACE(old_registry);
    Scratch s;
    fill(s);
    if (!old_registry) fs::remove(s.path("_user1.dat"));
    RunOptions signal = between_steps();
    signal.env["ZT_SIGNAL_AT_RENAME"] = "2";
    const RunResult r = run_imtab1(s, {"T", "D"}, signal);
    EXPECT_EQ(r.exit_code, 128 + SIGTERM);
    EXPECT_EQ(r.out.find("successfully"), std::string::npos);
    EXPECT_EQ(s.read("D"), kDictionary);
    EXPECT_EQ(s.read("_user1.dat"), "D 10 2\r\r\n");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
  }
}

// A name is compared as the writer resolves it, through links that lead
// nowhere yet.
TEST(Imtab1Pair, ADanglingLinkToTheRegistryIsTheRegistry) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::string dictionary;
  };
  const Case cases[] = {
      {"dictionary a link to the registry to come", {{"D.DIC", "_user1.dat"}}, "D.DIC"},
      {"through a folder and back", {{"D.DIC", "sub/../_user1.dat"}}, "D.DIC"},
      {"a chain of two links", {{"D.DIC", "L2"}, {"L2", "./_user1.dat"}}, "D.DIC"},
      {"an absolute link", {{"D.DIC", "@/_user1.dat"}}, "D.DIC"},
      {"the registry a link to the dictionary to come", {{"_user1.dat", "D.DIC"}}, "D.DIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.write("T", kTable);
    fs::create_directory(s.path("sub"));
    for (const auto& [name, target] : c.links) {
      std::string to = target;
      if (to.front() == '@') to = s.dir().string() + to.substr(1);
      fs::create_symlink(to, s.path(name));
    }
    const auto names = s.names();
    const RunResult r = run_imtab1(s, {"T", c.dictionary});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), "The output file can not be _USER1.DAT!");
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : c.links) EXPECT_TRUE(fs::is_symlink(s.path(name))) << name;
    EXPECT_FALSE(fs::exists(s.path("_user1.dat")));
  }
}

// The dictionary's name is made to lead to the table after the names were
// compared and before the dictionary is started: the open table is compared
// again at that moment, and the table is kept.
TEST(Imtab1Pair, ANameChangedAfterTheCheckIsComparedWithTheOpenTable) {
  Scratch s;
  fill(s);
  RunOptions swap = between_steps();
  swap.env["ZT_SWAP_NAME"] = "D";
  swap.env["ZT_SWAP_TO"] = "T";
  const RunResult r = run_imtab1(s, {"T", "D"}, swap);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(after_opening(r), "The output file is the input file!");
  EXPECT_EQ(s.read("T"), kTable);
  EXPECT_TRUE(fs::is_symlink(s.path("D")));  // the change the test made
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T", "_user1.dat"}));
}

// A chain of links the system will not follow, so the link loops.
void make_chain(const Scratch& s, int links, const std::string& first, const std::string& end) {
  for (int i = 0; i < links; ++i) {
    const std::string name = i == 0 ? first : "L" + std::to_string(i);
    const std::string next = i + 1 == links ? end : "L" + std::to_string(i + 1);
    fs::create_symlink(next, s.path(name));
  }
}

TEST(Imtab1Pair, ALinkLoopIsAnOutputThatCannotBeWritten) {
  struct Case {
    const char* name;
    void (*setup)(const Scratch&);
    std::string dictionary;
  };
  const Case cases[] = {
      {"a link to itself", [](const Scratch& s) { fs::create_symlink("D.DIC", s.path("D.DIC")); },
       "D.DIC"},
      {"two links to each other",
       [](const Scratch& s) {
         fs::create_symlink("B", s.path("A"));
         fs::create_symlink("A", s.path("B"));
       },
       "A"},
      {"a chain of 41 links", [](const Scratch& s) { make_chain(s, 41, "D.DIC", "real"); },
       "D.DIC"},
      {"a folder that loops", [](const Scratch& s) { fs::create_symlink("LOOP", s.path("LOOP")); },
       "LOOP/D.DIC"},
      {"the registry a link to itself",
       [](const Scratch& s) {
         fs::remove(s.path("_user1.dat"));
         fs::create_symlink("_user1.dat", s.path("_user1.dat"));
       },
       "D.DIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(s);
    c.setup(s);
    const auto names = s.names();
    std::vector<std::pair<std::string, fs::path>> links;
    for (const std::string& name : names) {
      if (fs::is_symlink(s.path(name))) links.emplace_back(name, fs::read_symlink(s.path(name)));
    }
    const RunResult r = run_imtab1(s, {"T", c.dictionary});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(after_opening(r), "Can not write output file!");
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : links) {
      ASSERT_TRUE(fs::is_symlink(s.path(name))) << name;
      EXPECT_EQ(fs::read_symlink(s.path(name)), target) << name;
    }
    if (s.exists("D") && !fs::is_symlink(s.path("D"))) {
      EXPECT_EQ(s.read("D"), kOldDictionary);
    }
  }
}

// A chain the system still follows is followed.
TEST(Imtab1Pair, AChainOfFortyLinksIsFollowed) {
  Scratch s;
  fill(s);
  make_chain(s, 40, "D.DIC", "D");
  const RunResult r = run_imtab1(s, {"T", "D.DIC"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("D"), kDictionary);
  EXPECT_TRUE(fs::is_symlink(s.path("D.DIC")));
}

// Two tables of different layouts written to one dictionary name at once.
const std::string kWide = "a \xA7\x41\r\na \xA6\x6E\r\nb \xA6\x6E\r\n";
const std::string kWideDictionary =
    "a       \xA4\xEF\xA4\x7F"
    "b       \xA4\x7F  ";

TEST(Imtab1Pair, RunsAtTheSameTimeLeaveAMatchingPair) {
  Scratch s;
  s.write("T1", kTable);
  s.write("T2", kWide);
  int mismatches = 0;
  for (int round = 0; round < 200 && mismatches < 5; ++round) {
    RunResult first, second;
    std::thread other([&] { second = run_imtab1(s, {"T2", "D"}); });
    first = run_imtab1(s, {"T1", "D"});
    other.join();
    ASSERT_EQ(first.exit_code, 0);
    ASSERT_EQ(second.exit_code, 0);
    const auto registry = s.read("_user1.dat");
    const auto dictionary = s.read("D");
    const bool narrow = registry == "D 10 2\r\r\n" && dictionary == kDictionary;
    const bool wide = registry == "D 12 2\r\r\n" && dictionary == kWideDictionary;
    if (!narrow && !wide) {
      ++mismatches;
      ADD_FAILURE() << "round " << round << ": registry " << registry.value_or("(none)")
                    << " beside a dictionary of " << dictionary.value_or("").size() << " bytes";
    }
  }
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T1", "T2", "_user1.dat"}));
}

// A run waits while another holds the folder, then does its whole job.
TEST(Imtab1Pair, ARunWaitsForTheFolderItWritesIn) {
  Scratch s;
  fill(s);
  zt::testing::FolderLockHolder lock(s.dir());
  ASSERT_TRUE(lock.held());
  std::atomic<bool> done{false};
  RunResult r;
  std::thread run([&] {
    r = run_imtab1(s, {"T", "D"});
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(done) << "the run did not wait for the folder";
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read("_user1.dat"), kOldRegistry);
  lock.release();
  run.join();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("D"), kDictionary);
  EXPECT_EQ(s.read("_user1.dat"), "D 10 2\r\r\n");
}

// A folder that the user may write in but not read cannot be locked: the
// run goes on without its turn rather than refuse the user's work.
TEST(Imtab1Pair, AFolderThatCannotBeReadIsWrittenWithoutALock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  Scratch s;
  fill(s);
  s.open_to_all();
  for (const char* name : {"T", "D", "_user1.dat"}) fs::permissions(s.path(name), fs::perms(0666));
  fs::permissions(s.dir(), fs::perms(0333));  // write and search, no read
  RunOptions nobody;
  nobody.user = "nobody";
  const RunResult r = run_imtab1(s, {"T", "D"}, nobody);
  fs::permissions(s.dir(), fs::perms::all);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(s.read("D"), kDictionary);
  EXPECT_EQ(s.read("_user1.dat"), "D 10 2\r\r\n");
}

// After each rename the folder is synced, so a power loss cannot bring the
// old file back.
TEST(Imtab1Pair, TheFolderIsSyncedAfterTheRenames) {
  Scratch s;
  fill(s);
  fs::create_directory(s.path("sub"));
  RunResult r;
  const auto trace =
      zt::testing::trace_files(zt::testing::program("IMTAB1"), {"T", "sub/D"}, "\n", s.dir(), &r);
  if (!trace) GTEST_SKIP() << "strace cannot be run here";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(trace->find("rename"), std::string::npos) << *trace;
  EXPECT_EQ(zt::testing::renames_without_folder_sync(*trace), std::vector<std::string>{}) << *trace;
  EXPECT_EQ(s.read("sub/D"), kDictionary);
}

}  // namespace
