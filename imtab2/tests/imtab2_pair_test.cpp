// IMTAB2's dictionary and registry line as one change, tried as an attacker
// would (the scenarios are shared with IMTAB1, in testing/builder_pair.h).
#include <gtest/gtest.h>

#include "imtab2_run.h"
#include "testing/builder_pair.h"

namespace {

using namespace imtab2::testing;
using namespace zt::testing;

// Pads with NUL bytes to the fixed record length; content over 80 bytes would be cut.
std::string record(const std::string& content) {
  std::string r = content;
  r.resize(80, '\0');
  return r;
}

const Builder& imtab2() {
  // Its messages name the file, and it prints no word of its own on success.
  static const std::string records = record("ab                  \xA3\x17");
  // Built on the first call, after `records`, which it uses. The two tables differ in line count,
  // so a mixed pair can be told apart: 80 bytes of dictionary belong to count 1, and 160 bytes to
  // count 2. The index fills 20 bytes, padded with blanks, before the character codes start.
  static const Builder b{
      .program = "IMTAB2",
      .opening = kOpening,
      .registry = "_user2.dat",
      .table_name = "t.b5",
      .table = "ab \xA4\x40\r\n",  // one line, one record
      .dictionary = records,
      .registry_line = "D 80 1\r\n",
      .old_registry = "old.dic 80 12345\r\n",
      .other_table = "ab \xA4\x40\r\nc \xA4\x40\r\n",
      .other_dictionary = records + record("c                   \xA3\x17"),
      .other_registry_line = "D 80 2\r\n",
      .long_table = std::string(131070, '\n'),
      .finished = "",
      .registry_failed =
          Console{.text = "Writing data.\nCan not write _user2.dat!\n", .whole = true},
      .registry_rename_failed = ".\nCan not write _user2.dat!\n",
      .folder_sync_failed = ".\nCan not write D!\n",
      .cannot_write = [](const std::string& name) { return "Can not write " + name + "!\n"; },
      .registry_loop = "File writing error!",
      .same_registry =
          [](const std::string& name) {
            return "Error: the dictionary " + name + " is the registry _user2.dat!\n";
          },
      .same_table =
          [](const std::string& name) {
            return "Error: the dictionary " + name + " is the table itself!\n";
          },
  };
  return b;
}

TEST(Imtab2Pair, ARegistryThatFailsAtTheEndKeepsTheOldDictionary) {
  registry_that_fails_at_the_end_keeps_the_old_dictionary(imtab2());
}
TEST(Imtab2Pair, ARegistryRenameThatFailsPutsTheOldDictionaryBack) {
  registry_rename_that_fails_puts_the_old_dictionary_back(imtab2());
}
// Stopping between the renames would leave the new dictionary beside a registry line that still
// describes the old one.
TEST(Imtab2Pair, ASignalBetweenTheTwoRenamesWaitsForTheSecond) {
  signal_between_the_two_renames_waits_for_the_second(imtab2());
}
TEST(Imtab2Pair, ANameChangedAfterTheCheckIsComparedWithTheOpenTable) {
  name_changed_after_the_check_is_compared_with_the_open_table(imtab2());
}
// A registry that does not exist yet has no file identity to compare, so the link has to be
// followed by name.
TEST(Imtab2Pair, ADanglingLinkToTheRegistryIsTheRegistry) {
  dangling_link_to_the_registry_is_the_registry(imtab2());
}
TEST(Imtab2Pair, ALinkLoopIsAnOutputThatCannotBeWritten) {
  link_loop_is_an_output_that_cannot_be_written(imtab2());
}
// Forty is also the number of links Linux follows in one path lookup.
TEST(Imtab2Pair, AChainOfFortyLinksIsFollowed) {
  chain_of_forty_links_is_followed(imtab2());
}
TEST(Imtab2Pair, RunsAtTheSameTimeLeaveAMatchingPair) {
  runs_at_the_same_time_leave_a_matching_pair(imtab2());
}
TEST(Imtab2Pair, ARunWaitsForTheFolderItWritesIn) {
  run_waits_for_the_folder_it_writes_in(imtab2());
}
TEST(Imtab2Pair, AFolderThatCannotBeReadIsWrittenWithoutALock) {
  folder_that_cannot_be_read_is_written_without_a_lock(imtab2());
}
// A rename is certain to outlast a power failure only once the folder holding the name is synced.
TEST(Imtab2Pair, TheFolderIsSyncedAfterTheRenames) {
  folder_is_synced_after_the_renames(imtab2());
}

// Blanks separate the fields of a line such as "D 80 1", so a blank in the name would shift the
// length and the count.
TEST(Imtab2Pair, ANameTheRegistryLineCannotCarryIsRefused) {
  name_the_registry_line_cannot_carry_is_refused(imtab2());
}

TEST(Imtab2Pair, NamesThatCannotBeExchangedKeepTheOldFileUnderASecondName) {
  names_that_cannot_be_exchanged_keep_the_old_file_under_a_second_name(imtab2());
}
// In a sticky folder a user who owns neither the folder nor the file cannot rename or remove that
// file, even with write access to the folder.
TEST(Imtab2Pair, AStickyFolderWhereAnotherUserOwnsTheRegistry) {
  sticky_folder_where_another_user_owns_the_registry(imtab2());
}
TEST(Imtab2Pair, AFailedFolderSyncIsAFailedWrite) {
  failed_folder_sync_is_a_failed_write(imtab2());
}
TEST(Imtab2Pair, AFailedFchmodOrFchownIsAFailedWrite) {
  failed_fchmod_or_fchown_is_a_failed_write(imtab2());
}
// A replacement is a new file, which starts with the running user as owner and a default mode.
TEST(Imtab2Pair, AReplacementKeepsModeOwnerAndGroup) {
  replacement_keeps_mode_owner_and_group(imtab2());
}
// SIGKILL cannot be caught, so a killed run has no chance to remove its own temporaries.
TEST(Imtab2Pair, TemporariesLeftByAKilledRunAreRemoved) {
  temporaries_left_by_a_killed_run_are_removed(imtab2());
}

}  // namespace
