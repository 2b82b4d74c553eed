// IMTAB2's dictionary and registry line as one change, tried as an attacker
// would: a registry that fails at the end, names that lead to the registry
// through dangling links, link loops, runs at the same time, and a power loss
// after the run (the folder synced).
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "imtab2_run.h"
#include "testing/races.h"

namespace {

using namespace imtab2::testing;
namespace fs = std::filesystem;

const std::string kTable = "ab \xA4\x40\r\n";  // one line, one record
const std::string kTwoLines = "ab \xA4\x40\r\nc \xA4\x40\r\n";
const std::string kOldDictionary = "OLD DICTIONARY";
const std::string kOldRegistry = "old.dic 80 12345\r\n";

std::string record(const std::string& content) {
  std::string r = content;
  r.resize(80, '\0');
  return r;
}

const std::string kRecords = record("ab                  \xA3\x17");
const std::string kTwoRecords = kRecords + record("c                   \xA3\x17");

// Runs with the test tool that acts between the program's steps.
RunOptions between_steps() {
  RunOptions options;
  options.env["LD_PRELOAD"] = ZT_BETWEEN_STEPS_LIBRARY;
  // The sanitizers' runtime would otherwise insist on being loaded first.
  options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return options;
}

void fill(const Scratch& s) {
  s.write("t.b5", kTable);
  s.write("D", kOldDictionary);
  s.write("_user2.dat", kOldRegistry);
}

TEST(Imtab2Pair, ARegistryThatFailsAtTheEndKeepsTheOldDictionary) {
  const std::string long_name = std::string(200, 'd');
  struct Case {
    const char* name;
    std::string dictionary;
    void (*setup)(const Scratch&, const std::string&);
    RunOptions options;
  };
  RunOptions small_files;
  small_files.file_size_limit = 100;  // the dictionary is 80 bytes, its registry line 208
  const Case cases[] = {
      {"registry a link to a full device",
       "D",
       [](const Scratch& s, const std::string&) {
         fs::remove(s.path("_user2.dat"));
         fs::create_symlink("/dev/full", s.path("_user2.dat"));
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
    const RunResult r = run_imtab2(s, {"t.b5", c.dictionary}, c.options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kOpening + "Writing data.\nCan not write _user2.dat!\n");
    EXPECT_EQ(s.read(c.dictionary), kOldDictionary);
    EXPECT_EQ(s.names(), names);
  }
}

// While the run is held in the middle, the registry's name is taken by a
// folder, so its rename fails after the dictionary's could have succeeded.
TEST(Imtab2Pair, ARegistryRenameThatFailsPutsTheOldDictionaryBack) {
  Scratch s;
  fill(s);
  s.write("t.b5", std::string(131070, '\n'));
  zt::testing::StalledRun run(zt::testing::program("IMTAB2"), {"t.b5", "D"}, "\n", s.dir());
  ASSERT_TRUE(zt::testing::wait_for_names(s, 5));  // the old three and two temporaries
  fs::remove(s.path("_user2.dat"));
  fs::create_directory(s.path("_user2.dat"));
  const RunResult r = run.finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with(".\nCan not write _user2.dat!\n"))
      << r.out.substr(r.out.size() > 100 ? r.out.size() - 100 : 0);
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_TRUE(fs::is_directory(s.path("_user2.dat")));
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "_user2.dat", "t.b5"}));
}

// A signal that ends the program arrives between the two renames: it takes
// effect only after both, so the pair on disk matches (both new).
TEST(Imtab2Pair, ASignalBetweenTheTwoRenamesWaitsForTheSecond) {
  for (bool old_registry : {true, false}) {
    SCOPED_TRACE(old_registry);
    Scratch s;
    fill(s);
    if (!old_registry) fs::remove(s.path("_user2.dat"));
    RunOptions signal = between_steps();
    signal.env["ZT_SIGNAL_AT_RENAME"] = "2";
    const RunResult r = run_imtab2(s, {"t.b5", "D"}, signal);
    EXPECT_EQ(r.exit_code, 128 + SIGTERM);
    EXPECT_EQ(s.read("D"), kRecords);
    EXPECT_EQ(s.read("_user2.dat"), "D 80 1\r\n");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "_user2.dat", "t.b5"}));
  }
}

// The dictionary's name is made to lead to the table after the names were
// compared and before the dictionary is started: the table is kept.
TEST(Imtab2Pair, ANameChangedAfterTheCheckIsComparedWithTheOpenTable) {
  Scratch s;
  fill(s);
  RunOptions swap = between_steps();
  swap.env["ZT_SWAP_NAME"] = "D";
  swap.env["ZT_SWAP_TO"] = "t.b5";
  const RunResult r = run_imtab2(s, {"t.b5", "D"}, swap);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kOpening + "Error: the dictionary D is the table itself!\n");
  EXPECT_EQ(s.read("t.b5"), kTable);
  EXPECT_TRUE(fs::is_symlink(s.path("D")));  // the change the test made
  EXPECT_EQ(s.read("_user2.dat"), kOldRegistry);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "_user2.dat", "t.b5"}));
}

TEST(Imtab2Pair, ADanglingLinkToTheRegistryIsTheRegistry) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
  };
  const Case cases[] = {
      {"dictionary a link to the registry to come", {{"D.DIC", "_user2.dat"}}},
      {"through a folder and back", {{"D.DIC", "sub/../_user2.dat"}}},
      {"a chain of two links", {{"D.DIC", "L2"}, {"L2", "./_user2.dat"}}},
      {"the registry a link to the dictionary to come", {{"_user2.dat", "D.DIC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.write("t.b5", kTable);
    fs::create_directory(s.path("sub"));
    for (const auto& [name, target] : c.links) fs::create_symlink(target, s.path(name));
    const auto names = s.names();
    const RunResult r = run_imtab2(s, {"t.b5", "D.DIC"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kOpening + "Error: the dictionary D.DIC is the registry _user2.dat!\n");
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : c.links) EXPECT_TRUE(fs::is_symlink(s.path(name))) << name;
    EXPECT_FALSE(fs::exists(s.path("_user2.dat")));
  }
}

TEST(Imtab2Pair, ALinkLoopIsAnOutputThatCannotBeWritten) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    std::string dictionary;
    std::string out;
  };
  std::vector<std::pair<std::string, std::string>> chain;
  chain.reserve(41);
  for (int i = 0; i < 41; ++i)
    chain.emplace_back(i == 0 ? "D.DIC" : "L" + std::to_string(i),
                       i == 40 ? "real" : "L" + std::to_string(i + 1));
  const Case cases[] = {
      {"a link to itself", {{"D.DIC", "D.DIC"}}, "D.DIC", "Can not write D.DIC!\n"},
      {"two links to each other", {{"A", "B"}, {"B", "A"}}, "A", "Can not write A!\n"},
      {"a chain of 41 links", chain, "D.DIC", "Can not write D.DIC!\n"},
      {"the registry a link to itself", {{"_user2.dat", "_user2.dat"}}, "D", "File writing error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(s);
    for (const auto& [name, target] : c.links) {
      fs::remove(s.path(name));
      fs::create_symlink(target, s.path(name));
    }
    const auto names = s.names();
    const RunResult r = run_imtab2(s, {"t.b5", c.dictionary});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kOpening + c.out);
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(s.path(name))) << name;
      EXPECT_EQ(fs::read_symlink(s.path(name)), target) << name;
    }
  }
}

TEST(Imtab2Pair, RunsAtTheSameTimeLeaveAMatchingPair) {
  Scratch s;
  s.write("T1", kTable);
  s.write("T2", kTwoLines);
  int mismatches = 0;
  for (int round = 0; round < 200 && mismatches < 5; ++round) {
    RunResult first, second;
    std::thread other([&] { second = run_imtab2(s, {"T2", "D"}); });
    first = run_imtab2(s, {"T1", "D"});
    other.join();
    ASSERT_EQ(first.exit_code, 0);
    ASSERT_EQ(second.exit_code, 0);
    const auto registry = s.read("_user2.dat");
    const auto dictionary = s.read("D");
    const bool one = registry == "D 80 1\r\n" && dictionary == kRecords;
    const bool two = registry == "D 80 2\r\n" && dictionary == kTwoRecords;
    if (!one && !two) {
      ++mismatches;
      ADD_FAILURE() << "round " << round << ": registry " << registry.value_or("(none)")
                    << " beside a dictionary of " << dictionary.value_or("").size() << " bytes";
    }
  }
  EXPECT_EQ(s.names(), (std::vector<std::string>{"D", "T1", "T2", "_user2.dat"}));
}

TEST(Imtab2Pair, ARunWaitsForTheFolderItWritesIn) {
  Scratch s;
  fill(s);
  zt::testing::FolderLockHolder lock(s.dir());
  ASSERT_TRUE(lock.held());
  std::atomic<bool> done{false};
  RunResult r;
  std::thread run([&] {
    r = run_imtab2(s, {"t.b5", "D"});
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(done) << "the run did not wait for the folder";
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read("_user2.dat"), kOldRegistry);
  lock.release();
  run.join();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("D"), kRecords);
  EXPECT_EQ(s.read("_user2.dat"), "D 80 1\r\n");
}

TEST(Imtab2Pair, TheFolderIsSyncedAfterTheRenames) {
  Scratch s;
  fill(s);
  fs::create_directory(s.path("sub"));
  RunResult r;
  const auto trace = zt::testing::trace_files(zt::testing::program("IMTAB2"), {"t.b5", "sub/D"},
                                              "\n", s.dir(), &r);
  if (!trace) GTEST_SKIP() << "strace cannot be run here";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(trace->find("rename"), std::string::npos) << *trace;
  EXPECT_EQ(zt::testing::renames_without_folder_sync(*trace), std::vector<std::string>{}) << *trace;
  EXPECT_EQ(s.read("sub/D"), kRecords);
}

}  // namespace
