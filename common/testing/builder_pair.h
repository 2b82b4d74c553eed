// The tests of a dictionary builder's dictionary and registry line as one
// change, tried as an attacker would: a registry that fails at the end, names
// that lead to the registry through dangling links, link loops, runs at the
// same time, and a power loss after the run (the folder synced). IMTAB1 and
// IMTAB2 meet the same attacks; a Builder says what each prints and writes,
// and each scenario below is the whole body of one test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace zt::testing {

// What the builder prints after its opening: the whole text, or only its end
// when progress lines come before.
struct Console {
  std::string text;
  bool whole = true;
};

struct Builder {
  std::string program;  // the built program's name
  std::string opening;  // what every run prints before it looks at its arguments
  std::string registry;
  std::string table_name;
  std::string table;          // the usual table, two lines or fewer
  std::string dictionary;     // what the usual table gives
  std::string registry_line;  // the registry line of that dictionary written as D
  std::string old_registry;
  // Another table of another layout, and what it gives as D.
  std::string other_table;
  std::string other_dictionary;
  std::string other_registry_line;
  // A table whose run prints enough to be held with its output unread.
  std::string long_table;
  // A word only a finished run prints; empty when there is none.
  std::string finished;
  // The usual table's run when the registry cannot be written at the end.
  Console registry_failed;
  // The end of the console text when the registry's rename fails (after the
  // long table or the usual one).
  std::string registry_rename_failed;
  // The end of the console text when the folder cannot be synced after the renames.
  std::string folder_sync_failed;
  // The whole console text after the opening when the dictionary cannot be
  // started, when the registry is a link loop, when the dictionary is the
  // registry, and when it is the table.
  std::function<std::string(const std::string& dictionary)> cannot_write;
  std::string registry_loop;
  std::function<std::string(const std::string& dictionary)> same_registry;
  std::function<std::string(const std::string& dictionary)> same_table;

  RunResult run(const Scratch& s, const std::vector<std::string>& args,
                const RunOptions& options = {}) const;
};

// One test each.
void registry_that_fails_at_the_end_keeps_the_old_dictionary(const Builder& b);
void registry_rename_that_fails_puts_the_old_dictionary_back(const Builder& b);
void signal_between_the_two_renames_waits_for_the_second(const Builder& b);
void dangling_link_to_the_registry_is_the_registry(const Builder& b);
void name_changed_after_the_check_is_compared_with_the_open_table(const Builder& b);
void link_loop_is_an_output_that_cannot_be_written(const Builder& b);
void chain_of_forty_links_is_followed(const Builder& b);
void runs_at_the_same_time_leave_a_matching_pair(const Builder& b);
void run_waits_for_the_folder_it_writes_in(const Builder& b);
void folder_that_cannot_be_read_is_written_without_a_lock(const Builder& b);
void folder_is_synced_after_the_renames(const Builder& b);
void name_the_registry_line_cannot_carry_is_refused(const Builder& b);
void names_that_cannot_be_exchanged_keep_the_old_file_under_a_second_name(const Builder& b);
void sticky_folder_where_another_user_owns_the_registry(const Builder& b);
void failed_folder_sync_is_a_failed_write(const Builder& b);
void failed_fchmod_or_fchown_is_a_failed_write(const Builder& b);
void replacement_keeps_mode_owner_and_group(const Builder& b);
void temporaries_left_by_a_killed_run_are_removed(const Builder& b);

}  // namespace zt::testing
