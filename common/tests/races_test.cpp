// The trace reader behind the folder-sync tests: a check that reads no call
// would pass every program.
#include "testing/races.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zt::testing::renames_without_folder_sync;

TEST(RenamesWithoutFolderSync, ReadsTheTraceAsStraceWritesIt) {
  // strace -f pads a short process id with spaces; a five-digit one has one.
  const std::string kOpen = R"(openat(AT_FDCWD, "sub", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 4)";
  const std::string kRename = R"(rename("sub/.D.OMCyRs", "sub/D")  = 0)";
  const std::string kSync = "fsync(4)                          = 0";
  const struct {
    const char* name;
    std::string trace;
    std::vector<std::string> waiting;
  } cases[] = {
      {"a short process id, not synced", "5778  " + kRename + "\n", {"sub/D"}},
      {"a long process id, not synced", "15778 " + kRename + "\n", {"sub/D"}},
      {"synced after the rename",
       "5778  " + kRename + "\n5778  " + kOpen + "\n5778  " + kSync + "\n",
       {}},
      {"synced before the rename only",
       "5778  " + kOpen + "\n5778  " + kSync + "\n5778  " + kRename + "\n",
       {"sub/D"}},
      {"a file synced, not a folder",
       "5778  " + kRename + "\n5778  fsync(4)                          = 0\n",
       {"sub/D"}},
      {"a failed rename",
       "5778  rename(\"a\", \"b\") = -1 ENOENT (No such file or directory)\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renames_without_folder_sync(c.trace), c.waiting);
  }
}

}  // namespace
