// IMTAB1's dictionary and registry line as one change, tried as an attacker
// would (the scenarios are shared with IMTAB2, in testing/builder_pair.h).
#include <gtest/gtest.h>

#include "imtab1_run.h"
#include "testing/builder_pair.h"

namespace {

using namespace imtab1::testing;
using namespace zt::testing;

// The static is built on the first call and shared by every test here, so the scenarios get it as
// const. The expected bytes follow from the tables: an index is padded to 8 bytes and each code
// takes 2, so kTable gives records of 10 bytes and the line "D 10 2". In other_table the index a
// occurs twice; its codes share one record in table order, the record grows to 8 + 2 * 2 = 12
// bytes, and b is filled up with two spaces, hence "D 12 2".
const Builder& imtab1() {
  // Its progress lines come first, and every failure to write says the same.
  static const Builder b{
      .program = "IMTAB1",
      .opening = opening(),
      .registry = "_user1.dat",
      .table_name = "T",
      .table = kTable,
      .dictionary = kDictionary,
      .registry_line = "D 10 2\r\r\n",
      .old_registry = kOldRegistry,
      .other_table = "a \xA7\x41\r\na \xA6\x6E\r\nb \xA6\x6E\r\n",
      .other_dictionary =
          "a       \xA4\xEF\xA4\x7F"
          "b       \xA4\x7F  ",
      .other_registry_line = "D 12 2\r\r\n",
      .long_table = numbered_table(16000),
      .finished = "successfully",
      .registry_failed = Console{.text = "\nCan not write output file!", .whole = false},
      .registry_rename_failed = "\nCan not write output file!",
      .folder_sync_failed = "\nCan not write output file!",
      .cannot_write = [](const std::string&) { return std::string("Can not write output file!"); },
      .registry_loop = "Can not write output file!",
      .same_registry =
          [](const std::string&) { return std::string("The output file can not be _USER1.DAT!"); },
      .same_table =
          [](const std::string&) { return std::string("The output file is the input file!"); },
  };
  return b;
}

TEST(Imtab1Pair, ARegistryThatFailsAtTheEndKeepsTheOldDictionary) {
  registry_that_fails_at_the_end_keeps_the_old_dictionary(imtab1());
}
// POSIX has no single rename for two files, so a failure at the second one finds the first already
// done and it has to be undone.
TEST(Imtab1Pair, ARegistryRenameThatFailsPutsTheOldDictionaryBack) {
  registry_rename_that_fails_puts_the_old_dictionary_back(imtab1());
}
TEST(Imtab1Pair, ASignalBetweenTheTwoRenamesWaitsForTheSecond) {
  signal_between_the_two_renames_waits_for_the_second(imtab1());
}
// A dangling link has no target whose device and inode could be compared, so this case cannot rest
// on comparing existing files.
TEST(Imtab1Pair, ADanglingLinkToTheRegistryIsTheRegistry) {
  dangling_link_to_the_registry_is_the_registry(imtab1());
}
TEST(Imtab1Pair, ANameChangedAfterTheCheckIsComparedWithTheOpenTable) {
  name_changed_after_the_check_is_compared_with_the_open_table(imtab1());
}
TEST(Imtab1Pair, ALinkLoopIsAnOutputThatCannotBeWritten) {
  link_loop_is_an_output_that_cannot_be_written(imtab1());
}
// Forty is the number of symbolic links Linux itself follows in one path before it gives ELOOP.
TEST(Imtab1Pair, AChainOfFortyLinksIsFollowed) {
  chain_of_forty_links_is_followed(imtab1());
}
TEST(Imtab1Pair, RunsAtTheSameTimeLeaveAMatchingPair) {
  runs_at_the_same_time_leave_a_matching_pair(imtab1());
}
TEST(Imtab1Pair, ARunWaitsForTheFolderItWritesIn) {
  run_waits_for_the_folder_it_writes_in(imtab1());
}
TEST(Imtab1Pair, AFolderThatCannotBeReadIsWrittenWithoutALock) {
  folder_that_cannot_be_read_is_written_without_a_lock(imtab1());
}
// A rename is only sure to survive a crash once the folder holding the name has been synced too.
TEST(Imtab1Pair, TheFolderIsSyncedAfterTheRenames) {
  folder_is_synced_after_the_renames(imtab1());
}

// The registry line separates its fields with blanks, so a blank inside the name would shift the
// numbers after it.
TEST(Imtab1Pair, ANameTheRegistryLineCannotCarryIsRefused) {
  name_the_registry_line_cannot_carry_is_refused(imtab1());
}

TEST(Imtab1Pair, NamesThatCannotBeExchangedKeepTheOldFileUnderASecondName) {
  names_that_cannot_be_exchanged_keep_the_old_file_under_a_second_name(imtab1());
}
// In a sticky folder a file can be renamed or replaced only by its owner, the folder's owner or a
// privileged user.
TEST(Imtab1Pair, AStickyFolderWhereAnotherUserOwnsTheRegistry) {
  sticky_folder_where_another_user_owns_the_registry(imtab1());
}
TEST(Imtab1Pair, AFailedFolderSyncIsAFailedWrite) {
  failed_folder_sync_is_a_failed_write(imtab1());
}
TEST(Imtab1Pair, AFailedFchmodOrFchownIsAFailedWrite) {
  failed_fchmod_or_fchown_is_a_failed_write(imtab1());
}
TEST(Imtab1Pair, AReplacementKeepsModeOwnerAndGroup) {
  replacement_keeps_mode_owner_and_group(imtab1());
}
TEST(Imtab1Pair, TemporariesLeftByAKilledRunAreRemoved) {
  temporaries_left_by_a_killed_run_are_removed(imtab1());
}

}  // namespace
