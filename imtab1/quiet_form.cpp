/*
 * Builds a dictionary and its registry line without console chatter, stopping at the first error
 * with one message and an exit code. Control runs from the argument and name checks, through
 * opening both outputs, to reading, sorting, dropping repeats and writing. Both outputs are opened
 * before the first row is read but replace nothing until write_outputs puts them in place, so a
 * bad row leaves the earlier files as they were.
 */
#include "quiet_form.h"

#include <optional>
#include <string>
#include <vector>

#include "checking_pass.h"
#include "error_slots.h"
#include "exit_codes.h"
#include "files.h"
#include "filter_messages.h"
#include "record_writer.h"
#include "registry_name.h"

namespace imtab1 {
namespace {

const char* const kRegistry = "_user1.dat";

int fail(const std::string& name, const std::string& reason) {
  zt::complain("IMTAB1", name, reason);
  return zt::kExitFailed;
}

// The slot's number is the index into kErrorMessages, so the order of that table must follow the
// enum.
std::string message(ErrorSlot slot) {
  return std::string(kErrorMessages[static_cast<std::size_t>(slot)].second);
}

}  // namespace

int run_quiet(int argc, char** argv, SortRows sort_rows) {
  int exit_code = zt::kExitOk;
  auto arguments = zt::builder_arguments("IMTAB1", argc, argv, exit_code);
  if (!arguments) return exit_code;
  auto& [table_name, dictionary_name, shown, from_stdin, table] = *arguments;
  // Nothing is created before these: the table and the registry survive.
  if (!from_stdin && zt::same_file(table_name, dictionary_name))
    return fail(dictionary_name, "The output file is the input file!");
  if (zt::same_file(dictionary_name, kRegistry))
    return fail(dictionary_name, "The output file can not be _USER1.DAT!");
  if (!from_stdin && zt::same_file(table_name, kRegistry))
    return fail(table_name, "The input file can not be _USER1.DAT!");
  if (!zt::registry_can_carry(dictionary_name))
    return fail(dictionary_name, std::string("cannot be named in ") + kRegistry +
                                     " (a blank or line end in the name)");
  // The open table goes along so that a table on standard input, which has no name for same_file
  // to compare, is still recognised.
  auto dictionary =
      zt::OutputFile::create_apart_from(dictionary_name, zt::OutputFile::Mode::Replace, table);
  if (dictionary.is_input) return fail(dictionary_name, "The output file is the input file!");
  if (!dictionary.file) return fail(dictionary_name, "Can not write output file!");
  auto registry =
      zt::OutputFile::create_apart_from(kRegistry, zt::OutputFile::Mode::Replace, table);
  if (registry.is_input) return fail(shown, "The input file can not be _USER1.DAT!");
  if (!registry.file) return fail(kRegistry, "Can not write output file!");

  std::vector<BUF> rows;
  rows.reserve(kMaxLine);
  for (;;) {
    BUF row;
    const LineResult result = GetLine(table, row);
    // Each row is one line: the row being read is on the line after them.
    const std::string line = "line " + std::to_string(rows.size() + 1) + ": ";
    // LineResult has no value for a read error, so this comes first; a broken read could otherwise
    // pass for the end of the table.
    if (table.failed()) return fail(shown, "read error");
    if (result == LineResult::End) break;
    if (result != LineResult::Row) return fail(shown, line + message(error_slot(result)));
    // Tested after a row was read: 16000 rows pass, and row 16001 is refused.
    if (rows.size() == static_cast<std::size_t>(kMaxLine))
      return fail(shown, line + message(ErrorSlot::TooManyRows));
    rows.push_back(row);
  }
  if (rows.empty()) return fail(shown, message(ErrorSlot::NoRows));
  // Sorting comes first because repeats are dropped only between neighbours.
  sort_rows(rows);
  drop_repeated_rows(rows);

  if (!write_outputs(rows, dictionary_name, *dictionary.file, *registry.file))
    return fail(dictionary_name, "Can not write output file!");
  return zt::kExitOk;
}

}  // namespace imtab1
