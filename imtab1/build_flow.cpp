/*
 * Runs the conversion from start to end: checks the arguments, opens the table, starts both output
 * files, then reads, sorts, thins out and writes the rows. The name checks come before the first
 * file is created, since creating one in Replace mode could destroy the table or the registry.
 * Errors go through zt::end_program, and the code after each check relies on it not returning. The
 * sort is passed in as a function pointer, so the rest of the run is the same for each caller.
 */
#include "build_flow.h"

#include <string>
#include <vector>

#include "banner.h"
#include "checking_pass.h"
#include "console.h"
#include "error_slots.h"
#include "exchange_sort.h"
#include "exit_codes.h"
#include "files.h"
#include "program_end.h"
#include "record_writer.h"
#include "registry_name.h"

namespace imtab1 {
namespace {

// The same name serves the comparisons in run and the creation of the file, so what is checked is
// what gets replaced.
const char* const kRegistry = "_user1.dat";

void show_usage() {
  for (const char* line :
       {"USAGE: IMTAB1 infile outfile", "",
        "This program convert dictionary table of character type",
        "in GB or BIG5 text file to a dictionary file to be",
        "used in user-defined input type I in ZTX or ZTV.", "",
        "Example 1: IMTAB1 WUBI.GB WUBI.DIC", "", "Example 2: IMTAB1 XINGPIN.GB XINGPIN.DIC", "",
        "Example 3: IMTAB1 mydic.b5 test.dic"}) {
    zt::say_line(line);
  }
}

// Every row of the table, each line shown as it is read; a bad row, a read
// error or a table without rows ends the run.
std::vector<BUF> read_rows(zt::InputFile& table) {
  std::vector<BUF> rows;
  rows.reserve(kMaxLine);
  zt::say("Reading data...");
  for (;;) {
    BUF row;
    const LineResult result = GetLine(table, row);
    // Tested before the result, so that a read error is not taken for the end of the table.
    if (table.failed()) zt::end_program(zt::kExitFailed, "\nInput file not found!");
    if (result == LineResult::End) break;
    if (result != LineResult::Row) {
      show_error(error_slot(result));
      zt::end_program(zt::kExitFailed);
    }
    // Counts from 0, as the row is not yet stored: the first row shows as "Reading Line: 0".
    zt::say("Reading Line: " + std::to_string(rows.size()) + "\n");
    // Checked only once a further row has been read, so a table of exactly kMaxLine rows is
    // accepted.
    if (rows.size() == kMaxLine) {
      show_error(ErrorSlot::TooManyRows);
      zt::end_program(zt::kExitFailed);
    }
    rows.push_back(row);
  }
  zt::say("\n");
  if (rows.empty()) {
    show_error(ErrorSlot::NoRows);
    zt::end_program(zt::kExitFailed);
  }
  zt::say("Total line= " + std::to_string(rows.size()) + "\n");
  return rows;
}

// Sorts the rows and drops the repeated ones, with each step's dots.
void order_rows(std::vector<BUF>& rows, SortRows sort_rows) {
  zt::say("Sorting data");
  // Worked out from the row count alone, not by the sort itself: 25 rows give (25 - 2) / 10 + 1 =
  // 3 dots, printed after the sort returns.
  const int sorting_dots = sort_dots(rows.size());
  sort_rows(rows);
  zt::say(std::string(static_cast<std::size_t>(sorting_dots), '.') + "\n");

  zt::say("Checking data\n");
  // Compares neighbours only, so it needs the sorted order to bring equal rows together.
  const int check_dots = drop_repeated_rows(rows);
  zt::say(std::string(static_cast<std::size_t>(check_dots), '.') + "\n");
}

}  // namespace

int run(int argc, char** argv, SortRows sort_rows) {
  const std::string title = "IMTAB1.EXE Version 1.2 -- " + std::string(zt::kMakerNotice);
  zt::opening_sequence({title});
  // argv[0] is the program's name, so 3 means exactly two file names.
  if (argc != 3) {
    show_usage();
    return zt::kExitUsage;
  }
  const std::string table_name = argv[1];
  const std::string dictionary_name = argv[2];

  auto table = zt::InputFile::open(table_name, zt::InputFile::Access::Stream);
  if (!table) zt::end_program(zt::kExitFailed, "Input file not found!");
  // Nothing is created before these: the table and the registry survive.
  if (zt::same_file(table_name, dictionary_name))
    zt::end_program(zt::kExitFailed, "The output file is the input file!");
  if (zt::same_file(dictionary_name, kRegistry))
    zt::end_program(zt::kExitFailed, "The output file can not be _USER1.DAT!");
  if (zt::same_file(table_name, kRegistry))
    zt::end_program(zt::kExitFailed, "The input file can not be _USER1.DAT!");
  if (!zt::registry_can_carry(dictionary_name))
    zt::end_program(zt::kExitFailed, "Can not write output file!");
  // Compared again with the open table as the files are started.
  auto dictionary =
      zt::OutputFile::create_apart_from(dictionary_name, zt::OutputFile::Mode::Replace, *table);
  // Asked before the test for a missing file, so that a clash with the input gets its own message.
  if (dictionary.is_input) zt::end_program(zt::kExitFailed, "The output file is the input file!");
  if (!dictionary.file) zt::end_program(zt::kExitFailed, "Can not write output file!");
  auto registry =
      zt::OutputFile::create_apart_from(kRegistry, zt::OutputFile::Mode::Replace, *table);
  if (registry.is_input) zt::end_program(zt::kExitFailed, "The input file can not be _USER1.DAT!");
  if (!registry.file) zt::end_program(zt::kExitFailed, "Can not write output file!");

  // Both outputs are already open here, so an error in the table ends the run after they were
  // started.
  std::vector<BUF> rows = read_rows(*table);
  order_rows(rows, sort_rows);

  zt::say("Writing data to " + dictionary_name + "\n");
  // The success lines below are reached only when this reports that both outputs were written.
  if (!write_outputs(rows, dictionary_name, *dictionary.file, *registry.file))
    zt::end_program(zt::kExitFailed, "Can not write output file!");

  zt::say("\n");
  zt::say_line(table_name + " has been successfully converted to " + dictionary_name);
  zt::say_line("_USER1.DAT has been updated!");
  return zt::kExitOk;
}

}  // namespace imtab1
