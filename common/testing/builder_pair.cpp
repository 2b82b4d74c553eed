#include "testing/builder_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <thread>
#include <utility>

#include "testing/races.h"

namespace zt::testing {
namespace {

namespace fs = std::filesystem;
using Links = std::vector<std::pair<std::string, std::string>>;  // name, what it points to

const std::string kOldDictionary = "OLD DICTIONARY";

// The usual folder: the table, an old dictionary D and an old registry.
void fill(const Builder& b, const Scratch& s) {
  s.write(b.table_name, b.table);
  s.write("D", kOldDictionary);
  s.write(b.registry, b.old_registry);
}

// The usual folder's names, sorted as Scratch::names gives them.
std::vector<std::string> usual_names(const Builder& b) {
  std::vector<std::string> names = {"D", b.table_name, b.registry};
  std::sort(names.begin(), names.end());
  return names;
}

std::string tail_of(const std::string& out, std::size_t n) {
  return out.size() < n ? out : out.substr(out.size() - n);
}

void expect_console(const Builder& b, const RunResult& r, const Console& c) {
  if (c.whole) {
    EXPECT_EQ(r.out, b.opening + c.text);
  } else {
    EXPECT_TRUE(r.out.ends_with(c.text)) << tail_of(r.out, 100);
  }
}

void expect_unfinished(const Builder& b, const RunResult& r) {
  if (!b.finished.empty()) {
    EXPECT_EQ(r.out.find(b.finished), std::string::npos);
  }
}

// A chain of links from first to end through L1, L2, ...
Links chain(int links, const std::string& first, const std::string& end) {
  Links chain;
  for (int i = 0; i < links; ++i) {
    chain.emplace_back(i == 0 ? first : "L" + std::to_string(i),
                       i + 1 == links ? end : "L" + std::to_string(i + 1));
  }
  return chain;
}

// Makes the links, in place of any file of that name; a target starting with
// '@' is an absolute name in the scratch folder.
void make_links(const Scratch& s, const Links& links) {
  for (const auto& [name, target] : links) {
    std::string to = target;
    if (to.front() == '@') to = s.dir().string() + to.substr(1);
    fs::remove(s.path(name));
    fs::create_symlink(to, s.path(name));
  }
}

}  // namespace

RunResult Builder::run(const Scratch& s, const std::vector<std::string>& args,
                       const RunOptions& options) const {
  return zt::testing::run(zt::testing::program(program), args, "\n", s.dir(), options);
}

// The registry fails only after the dictionary is complete: the old
// dictionary stays, and nothing is left beside it.
void registry_that_fails_at_the_end_keeps_the_old_dictionary(const Builder& b) {
  const std::string long_name = std::string(200, 'd');
  struct Case {
    const char* name;
    std::string dictionary;
    bool full_device;  // else a registry line past the file size limit
  };
  const Case cases[] = {
      {"registry a link to a full device", "D", true},
      {"registry line past the file size limit", long_name, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(b, s);
    RunOptions options;
    if (c.full_device) {
      make_links(s, {{b.registry, "/dev/full"}});
    } else {
      s.write(c.dictionary, kOldDictionary);
      // The dictionaries are under 100 bytes, a registry line naming the long name over it.
      options.file_size_limit = 100;
    }
    const auto names = s.names();
    const RunResult r = b.run(s, {b.table_name, c.dictionary}, options);
    EXPECT_EQ(r.exit_code, 1);
    expect_console(b, r, b.registry_failed);
    expect_unfinished(b, r);
    EXPECT_EQ(s.read(c.dictionary), kOldDictionary);
    EXPECT_EQ(s.read(b.table_name), b.table);
    EXPECT_EQ(s.names(), names);
  }
}

// While the run is held in the middle, the registry's name is taken by a
// folder, so its rename fails after the dictionary's could have succeeded.
void registry_rename_that_fails_puts_the_old_dictionary_back(const Builder& b) {
  Scratch s;
  fill(b, s);
  s.write(b.table_name, b.long_table);
  StalledRun run(program(b.program), {b.table_name, "D"}, "\n", s.dir());
  ASSERT_TRUE(wait_for_names(s, 5));  // the old three and two temporaries
  fs::remove(s.path(b.registry));
  fs::create_directory(s.path(b.registry));
  const RunResult r = run.finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with(b.registry_rename_failed)) << tail_of(r.out, 100);
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_TRUE(fs::is_directory(s.path(b.registry)));
  EXPECT_EQ(s.names(), usual_names(b));
}

// A signal that ends the program arrives between the two renames: it takes
// effect only after both, so the pair on disk matches (both new).
void signal_between_the_two_renames_waits_for_the_second(const Builder& b) {
  for (bool old_registry : {true, false}) {
    SCOPED_TRACE(old_registry);
    Scratch s;
    fill(b, s);
    if (!old_registry) fs::remove(s.path(b.registry));
    RunOptions signal = between_steps();
    signal.env["ZT_SIGNAL_AT_RENAME"] = "2";
    const RunResult r = b.run(s, {b.table_name, "D"}, signal);
    EXPECT_EQ(r.exit_code, 128 + SIGTERM);
    expect_unfinished(b, r);
    EXPECT_EQ(s.read("D"), b.dictionary);
    EXPECT_EQ(s.read(b.registry), b.registry_line);
    EXPECT_EQ(s.names(), usual_names(b));
  }
}

// A name is compared as the writer resolves it, through links that lead
// nowhere yet.
void dangling_link_to_the_registry_is_the_registry(const Builder& b) {
  const std::string& reg = b.registry;
  const struct {
    const char* name;
    Links links;
  } cases[] = {
      {"dictionary a link to the registry to come", {{"D.DIC", reg}}},
      {"through a folder and back", {{"D.DIC", "sub/../" + reg}}},
      {"a chain of two links", {{"D.DIC", "L2"}, {"L2", "./" + reg}}},
      {"an absolute link", {{"D.DIC", "@/" + reg}}},
      {"the registry a link to the dictionary to come", {{reg, "D.DIC"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.write(b.table_name, b.table);
    fs::create_directory(s.path("sub"));
    make_links(s, c.links);
    const auto names = s.names();
    const RunResult r = b.run(s, {b.table_name, "D.DIC"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, b.opening + b.same_registry("D.DIC"));
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : c.links) EXPECT_TRUE(fs::is_symlink(s.path(name))) << name;
    EXPECT_FALSE(fs::exists(s.path(reg)));
  }
}

// The dictionary's name is made to lead to the table after the names were
// compared and before the dictionary is started: the open table is compared
// again at that moment, and the table is kept.
void name_changed_after_the_check_is_compared_with_the_open_table(const Builder& b) {
  Scratch s;
  fill(b, s);
  RunOptions swap = between_steps();
  swap.env["ZT_SWAP_NAME"] = "D";
  swap.env["ZT_SWAP_TO"] = b.table_name;
  const RunResult r = b.run(s, {b.table_name, "D"}, swap);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, b.opening + b.same_table("D"));
  EXPECT_EQ(s.read(b.table_name), b.table);
  EXPECT_TRUE(fs::is_symlink(s.path("D")));  // the change the test made
  EXPECT_EQ(s.read(b.registry), b.old_registry);
  EXPECT_EQ(s.names(), usual_names(b));
}

// Links the system will not follow, so the name loops.
void link_loop_is_an_output_that_cannot_be_written(const Builder& b) {
  const std::string& reg = b.registry;
  const struct {
    const char* name;
    Links links;
    std::string dictionary;
    std::string out;
  } cases[] = {
      {"a link to itself", {{"D.DIC", "D.DIC"}}, "D.DIC", b.cannot_write("D.DIC")},
      {"two links to each other", {{"A", "B"}, {"B", "A"}}, "A", b.cannot_write("A")},
      {"a chain of 41 links", chain(41, "D.DIC", "real"), "D.DIC", b.cannot_write("D.DIC")},
      {"a folder that loops", {{"LOOP", "LOOP"}}, "LOOP/D.DIC", b.cannot_write("LOOP/D.DIC")},
      {"the registry a link to itself, a new dictionary", {{reg, reg}}, "D.DIC", b.registry_loop},
      {"the registry a link to itself, an old dictionary", {{reg, reg}}, "D", b.registry_loop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(b, s);
    make_links(s, c.links);
    const auto names = s.names();
    const RunResult r = b.run(s, {b.table_name, c.dictionary});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, b.opening + c.out);
    EXPECT_EQ(s.names(), names);
    for (const auto& [name, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(s.path(name))) << name;
      EXPECT_EQ(fs::read_symlink(s.path(name)), target) << name;
    }
    EXPECT_EQ(s.read("D"), kOldDictionary);
  }
}

// A chain the system still follows is followed.
void chain_of_forty_links_is_followed(const Builder& b) {
  Scratch s;
  fill(b, s);
  make_links(s, chain(40, "D.DIC", "D"));
  const RunResult r = b.run(s, {b.table_name, "D.DIC"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("D"), b.dictionary);
  EXPECT_TRUE(fs::is_symlink(s.path("D.DIC")));
}

// Two tables of different layouts written to one dictionary name at once.
void runs_at_the_same_time_leave_a_matching_pair(const Builder& b) {
  Scratch s;
  s.write("T1", b.table);
  s.write("T2", b.other_table);
  int mismatches = 0;
  for (int round = 0; round < 200 && mismatches < 5; ++round) {
    RunResult first, second;
    std::thread other([&] { second = b.run(s, {"T2", "D"}); });
    first = b.run(s, {"T1", "D"});
    other.join();
    ASSERT_EQ(first.exit_code, 0);
    ASSERT_EQ(second.exit_code, 0);
    const auto registry = s.read(b.registry);
    const auto dictionary = s.read("D");
    const bool one = registry == b.registry_line && dictionary == b.dictionary;
    const bool other_one = registry == b.other_registry_line && dictionary == b.other_dictionary;
    if (!one && !other_one) {
      ++mismatches;
      ADD_FAILURE() << "round " << round << ": registry " << registry.value_or("(none)")
                    << " beside a dictionary of " << dictionary.value_or("").size() << " bytes";
    }
  }
  std::vector<std::string> names = {"D", "T1", "T2", b.registry};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(s.names(), names);
}

// A run waits while another holds the folder, then does its whole job.
void run_waits_for_the_folder_it_writes_in(const Builder& b) {
  Scratch s;
  fill(b, s);
  FolderLockHolder lock(s.dir());
  ASSERT_TRUE(lock.held());
  std::atomic<bool> done{false};
  RunResult r;
  std::thread run([&] {
    r = b.run(s, {b.table_name, "D"});
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(done) << "the run did not wait for the folder";
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read(b.registry), b.old_registry);
  lock.release();
  run.join();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.read("D"), b.dictionary);
  EXPECT_EQ(s.read(b.registry), b.registry_line);
}

// A folder that the user may write in but not read cannot be locked: the
// run goes on without its turn rather than refuse the user's work.
void folder_that_cannot_be_read_is_written_without_a_lock(const Builder& b) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  Scratch s;
  fill(b, s);
  s.open_to_all();
  for (const std::string& name : usual_names(b)) fs::permissions(s.path(name), fs::perms(0666));
  fs::permissions(s.dir(), fs::perms(0333));  // write and search, no read
  RunOptions nobody;
  nobody.user = "nobody";
  const RunResult r = b.run(s, {b.table_name, "D"}, nobody);
  fs::permissions(s.dir(), fs::perms::all);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(s.read("D"), b.dictionary);
  EXPECT_EQ(s.read(b.registry), b.registry_line);
}

// After each rename the folder is synced, so a power loss cannot bring the
// old file back.
void folder_is_synced_after_the_renames(const Builder& b) {
  Scratch s;
  fill(b, s);
  fs::create_directory(s.path("sub"));
  RunResult r;
  const auto trace = trace_files(program(b.program), {b.table_name, "sub/D"}, "\n", s.dir(), &r);
  if (!trace) GTEST_SKIP() << "strace cannot be run here";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(trace->find("rename"), std::string::npos) << *trace;
  EXPECT_EQ(renames_without_folder_sync(*trace), std::vector<std::string>{}) << *trace;
  EXPECT_EQ(s.read("sub/D"), b.dictionary);
}

// The registry line is a name and two numbers apart: a name holding a blank
// or a line end would be read as another name, so it cannot be written.
void name_the_registry_line_cannot_carry_is_refused(const Builder& b) {
  for (const std::string name : {"my dic.dic", "my\tdic", "my\rdic", "my\ndic", " D"}) {
    SCOPED_TRACE(name);
    Scratch s;
    fill(b, s);
    const auto names = s.names();
    const RunResult r = b.run(s, {b.table_name, name});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, b.opening + b.cannot_write(name));
    EXPECT_EQ(s.read("D"), kOldDictionary);
    EXPECT_EQ(s.read(b.registry), b.old_registry);
    EXPECT_EQ(s.names(), names);
  }
}

namespace {

struct Fault {
  const char* setting;  // of the test tool between_steps
  int error;
};

RunOptions with_faults(std::initializer_list<Fault> faults) {
  RunOptions options = between_steps();
  for (const Fault& f : faults) options.env[f.setting] = std::to_string(f.error);
  return options;
}

void expect_old_pair(const Builder& b, const Scratch& s) {
  EXPECT_EQ(s.read("D"), kOldDictionary);
  EXPECT_EQ(s.read(b.registry), b.old_registry);
  EXPECT_EQ(s.read(b.table_name), b.table);
}

void expect_new_pair(const Builder& b, const Scratch& s) {
  EXPECT_EQ(s.read("D"), b.dictionary);
  EXPECT_EQ(s.read(b.registry), b.registry_line);
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

Owner owner_of(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {0, 0, 0};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

void give(const fs::path& path, const Owner& owner) {
  ASSERT_EQ(chown(path.c_str(), owner.uid, owner.gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), owner.mode), 0) << path;
}

const passwd& nobody() {
  static const passwd pw = *getpwnam("nobody");
  return pw;
}

}  // namespace

// On a file system that cannot exchange two names, the old dictionary is kept
// under a second name (a hard link) until the registry is in place too, so a
// registry rename that fails still puts the old dictionary back.
void names_that_cannot_be_exchanged_keep_the_old_file_under_a_second_name(const Builder& b) {
  struct Case {
    const char* name;
    std::initializer_list<Fault> faults;
    bool done;
  };
  const Case cases[] = {
      {"no exchange", {{"ZT_EXCHANGE_FAILS", EINVAL}}, true},
      {"no exchange, the registry's rename fails",
       {{"ZT_EXCHANGE_FAILS", EINVAL}, {"ZT_RENAME_FAILS", EIO}, {"ZT_RENAME_FAILS_AT", 2}},
       false},
      {"exchange refused, the registry's rename fails",
       {{"ZT_EXCHANGE_FAILS", EPERM}, {"ZT_RENAME_FAILS", EXDEV}, {"ZT_RENAME_FAILS_AT", 2}},
       false},
      {"no exchange and no second name",
       {{"ZT_EXCHANGE_FAILS", EINVAL}, {"ZT_LINK_FAILS", EPERM}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(b, s);
    const RunResult r = b.run(s, {b.table_name, "D"}, with_faults(c.faults));
    if (c.done) {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      expect_new_pair(b, s);
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(r.out.ends_with(b.registry_rename_failed)) << tail_of(r.out, 100);
      expect_unfinished(b, r);
      expect_old_pair(b, s);
    }
    EXPECT_EQ(s.names(), usual_names(b));
  }
}

// In a sticky folder another user's registry cannot be renamed over: the old
// dictionary is put back, whether or not the names could be exchanged.
void sticky_folder_where_another_user_owns_the_registry(const Builder& b) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names exchanged" : "no exchange");
    Scratch s;
    fill(b, s);
    fs::permissions(s.dir(), fs::perms(01777));
    fs::permissions(s.path(b.registry), fs::perms(0666));
    give(s.path("D"), {nobody().pw_uid, nobody().pw_gid, 0644});
    RunOptions options = exchange ? RunOptions{} : with_faults({{"ZT_EXCHANGE_FAILS", EINVAL}});
    options.user = "nobody";
    const RunResult r = b.run(s, {b.table_name, "D"}, options);
    fs::permissions(s.dir(), fs::perms::all);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.ends_with(b.registry_rename_failed)) << tail_of(r.out, 100);
    expect_old_pair(b, s);
    EXPECT_EQ(s.names(), usual_names(b));
  }
}

// A folder that cannot be synced after the renames (other than a file system
// that cannot sync folders at all) is a failed write: the old pair comes back.
void failed_folder_sync_is_a_failed_write(const Builder& b) {
  for (const bool syncs_folders : {true, false}) {
    SCOPED_TRACE(syncs_folders ? "an I/O error" : "a file system without folder sync");
    Scratch s;
    fill(b, s);
    const RunResult r =
        b.run(s, {b.table_name, "D"},
              with_faults({{"ZT_FOLDER_SYNC_FAILS", syncs_folders ? EIO : EINVAL}}));
    if (syncs_folders) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(r.out.ends_with(b.folder_sync_failed)) << tail_of(r.out, 100);
      expect_unfinished(b, r);
      expect_old_pair(b, s);
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      expect_new_pair(b, s);
    }
    EXPECT_EQ(s.names(), usual_names(b));
  }
}

// A replacement that cannot be given the old file's mode, or (for root) its
// owner, cannot be written. The first file the builder starts meets it, so
// the message is the one for that file (b.registry_loop for the registry).
void failed_fchmod_or_fchown_is_a_failed_write(const Builder& b) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files to another user";
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {
      {"fchmod", {"ZT_FCHMOD_FAILS", EPERM}},
      {"fchown", {"ZT_FCHOWN_FAILS", EPERM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    fill(b, s);
    for (const char* name : {"D", b.registry.c_str()})
      give(s.path(name), {nobody().pw_uid, nobody().pw_gid, 0640});
    const RunResult r = b.run(s, {b.table_name, "D"}, with_faults({c.fault}));
    EXPECT_EQ(r.exit_code, 1);
    const bool registry_first = b.registry_loop != b.cannot_write("D");
    EXPECT_EQ(r.out, b.opening + (registry_first ? b.registry_loop : b.cannot_write("D")));
    expect_old_pair(b, s);
    EXPECT_EQ(s.names(), usual_names(b));
  }
}

// Root gives a user's files back their owner, group and mode; a user who
// may write another's file but not give it away keeps it as their own.
void replacement_keeps_mode_owner_and_group(const Builder& b) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files to another user";
  {
    SCOPED_TRACE("root");
    Scratch s;
    fill(b, s);
    const Owner dictionary{nobody().pw_uid, nobody().pw_gid, 0640};
    const Owner registry{nobody().pw_uid, 0, 0604};
    give(s.path("D"), dictionary);
    give(s.path(b.registry), registry);
    const RunResult r = b.run(s, {b.table_name, "D"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    expect_new_pair(b, s);
    EXPECT_TRUE(owner_of(s.path("D")) == dictionary);
    EXPECT_TRUE(owner_of(s.path(b.registry)) == registry);
  }
  {
    SCOPED_TRACE("a user writing root's files");
    Scratch s;
    fill(b, s);
    s.open_to_all();
    for (const std::string& name : usual_names(b)) give(s.path(name), {0, 0, 0666});
    RunOptions options;
    options.user = "nobody";
    const RunResult r = b.run(s, {b.table_name, "D"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    expect_new_pair(b, s);
    EXPECT_EQ(owner_of(s.path("D")).uid, nobody().pw_uid);
    EXPECT_EQ(owner_of(s.path("D")).mode, 0666u);
  }
}

// A run killed outright leaves its temporaries ".NAME.XXXXXX"; the next run
// that holds the folder's turn removes those of its own two names, and no
// other file: not another name's, not a link, a FIFO or a folder of that
// form, not one that a running program still holds.
void temporaries_left_by_a_killed_run_are_removed(const Builder& b) {
  Scratch s;
  fill(b, s);
  const std::string left_registry = "." + b.registry + ".x1Y2z3";
  for (const std::string& name : {std::string(".D.AbC123"), left_registry}) s.write(name, "left");
  const std::vector<std::string> others = {
      ".D.AbC12",  ".D.AbC1234", ".DD.AbC123", ".D.AbC12-", "D.AbC123",
      ".D.Held12", ".D.Link12",  ".D.Fifo12",  ".D.Dir123", "." + b.table_name + ".AbC123"};
  for (const std::string& name : others) {
    if (name == ".D.Link12") {
      s.write("precious", "precious");
      fs::create_symlink("precious", s.path(name));
    } else if (name == ".D.Fifo12") {
      ASSERT_EQ(mkfifo(s.path(name).c_str(), 0644), 0);
    } else if (name == ".D.Dir123") {
      fs::create_directory(s.path(name));
    } else {
      s.write(name, "other");
    }
  }
  // A temporary that a running program holds is its own, not a leftover.
  const int held = open(s.path(".D.Held12").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const RunResult r = b.run(s, {b.table_name, "D"});
  close(held);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  expect_new_pair(b, s);
  EXPECT_FALSE(s.exists(".D.AbC123"));
  EXPECT_FALSE(s.exists(left_registry));
  for (const std::string& name : others) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(s.path(name)))) << name;
  }
  EXPECT_EQ(s.read("precious"), "precious");
  EXPECT_EQ(s.read(".D.AbC12"), "other");
}

}  // namespace zt::testing
