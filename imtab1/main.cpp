// IMTAB1: builds a type I input dictionary from a character-type table and
// names it in the registry _user1.dat. Usage: IMTAB1 infile outfile.
#include <string>
#include <vector>

#include "banner.h"
#include "checking_pass.h"
#include "console.h"
#include "err_table.h"
#include "exchange_sort.h"
#include "exit_codes.h"
#include "files.h"
#include "imtab1_help.h"
#include "record_writer.h"
#include "table_reader.h"
#ifdef IMTAB1_LITERAL_SORT
#include "literal_sort.h"
#endif

namespace {

const zt::ERR err{
    "Invalied character found in the index string!",
    "Invalied data!",
    "Too many lines (>16000)!",
    "A space found at the beginning of the index string!",
    "No Chinese character found after the index string!",
    "Index string too long (>8)!",
};

constexpr int kNoRows = 1;
constexpr int kTooManyRows = 2;
const char* const kRegistry = "_user1.dat";

[[noreturn]] void stop(std::string_view message) {
  zt::say(message);
  zt::flush_console();
  std::exit(zt::kExitFailed);
}

[[noreturn]] void usage() {
  for (const char* line :
       {"USAGE: IMTAB1 infile outfile", "",
        "This program convert dictionary table of character type",
        "in GB or BIG5 text file to a dictionary file to be",
        "used in user-defined input type I in ZTX or ZTV.", "",
        "Example 1: IMTAB1 WUBI.GB WUBI.DIC", "", "Example 2: IMTAB1 XINGPIN.GB XINGPIN.DIC", "",
        "Example 3: IMTAB1 mydic.b5 test.dic"}) {
    zt::say_line(line);
  }
  std::exit(zt::kExitUsage);
}

void sort_rows(std::vector<imtab1::BUF>& rows) {
#ifdef IMTAB1_LITERAL_SORT
  rows = imtab1::literal_sorted(std::move(rows));
#else
  imtab1::exchange_sort(rows);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = zt::answer_help_or_version(argc, argv, imtab1::kProgramInfo)) return *code;
  std::vector<imtab1::BUF> rows;
  rows.reserve(imtab1::kMaxLine);

  const std::string title = "IMTAB1.EXE Version 1.2 -- " + std::string(zt::kMakerNotice);
  zt::opening_sequence({title});
  if (argc != 3) usage();
  const std::string table_name = argv[1];
  const std::string dictionary_name = argv[2];

  auto table = zt::InputFile::open(table_name, zt::InputFile::Access::Stream);
  if (!table) stop("Input file not found!");
  // Nothing is created before these: the table and the registry survive.
  if (zt::same_file(table_name, dictionary_name)) stop("The output file is the input file!");
  if (zt::same_file(dictionary_name, kRegistry)) stop("The output file can not be _USER1.DAT!");
  if (zt::same_file(table_name, kRegistry)) stop("The input file can not be _USER1.DAT!");
  auto dictionary = zt::OutputFile::create(dictionary_name, zt::OutputFile::Mode::Replace);
  if (!dictionary) stop("Can not write output file!");
  auto registry = zt::OutputFile::create(kRegistry, zt::OutputFile::Mode::Replace);
  if (!registry) stop("Can not write output file!");

  zt::say("Reading data...");
  for (;;) {
    imtab1::BUF row;
    const imtab1::LineResult result = imtab1::GetLine(*table, row);
    if (table->failed()) stop("\nInput file not found!");
    if (result == imtab1::LineResult::End) break;
    if (result != imtab1::LineResult::Row) err.Show(imtab1::error_slot(result));
    zt::say("Reading Line: " + std::to_string(rows.size()) + "\n");
    if (rows.size() == imtab1::kMaxLine) err.Show(kTooManyRows);
    rows.push_back(row);
  }
  zt::say("\n");
  if (rows.empty()) err.Show(kNoRows);
  zt::say("Total line= " + std::to_string(rows.size()) + "\n");

  zt::say("Sorting data");
  const int sort_dots = imtab1::sort_dots(rows.size());
  sort_rows(rows);
  zt::say(std::string(static_cast<std::size_t>(sort_dots), '.') + "\n");

  zt::say("Checking data\n");
  const int check_dots = imtab1::drop_repeated_rows(rows);
  zt::say(std::string(static_cast<std::size_t>(check_dots), '.') + "\n");

  zt::say("Writing data to " + dictionary_name + "\n");
  const imtab1::Layout layout = imtab1::layout_of(rows);
  imtab1::write_records(rows, layout, *dictionary);
  registry->write(imtab1::registry_line(dictionary_name, layout));
  if (!dictionary->commit()) stop("Can not write output file!");
  if (!registry->commit()) stop("Can not write output file!");

  zt::say("\n");
  zt::say_line(table_name + " has been successfully converted to " + dictionary_name);
  zt::say_line("_USER1.DAT has been updated!");
  return zt::kExitOk;
}
