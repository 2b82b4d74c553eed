// IMTAB2: builds a type II user dictionary from a BIG5 phrase table and
// records it in the registry _user2.dat of the current folder.
//
// Both outputs are built beside the old files and put in place only when the
// whole table has been converted and written, so a run that stops leaves the
// old dictionary and registry as they were.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "banner.h"
#include "console.h"
#include "exit_codes.h"
#include "files.h"
#include "folder_lock.h"
#include "imtab2_help.h"
#include "phrase_dictionary.h"
#include "program_end.h"
#include "quiet_form.h"
#include "registry_name.h"
#include "replace.h"

namespace imtab2 {
namespace {

constexpr const char* kRegistry = "_user2.dat";

constexpr std::string_view kUsage =
    "USAGE: IMTAB2 infile outfile\r\n"
    "This program converts input tables of phrase type\r\n"
    "to dictionary file to be used in ZTX's or ZTV's USER-DEFINED INPUT 2.\r\n"
    "\r\n"
    "EXAMPLE: IMTAB2 JPINYIN.B5 ZTXJP.DIC\r\n";

// Why the dictionary or the table may not be used under these names; empty
// when they are three different files.
std::string name_clash(const std::string& table, const std::string& dictionary) {
  if (zt::same_file(dictionary, table))
    return "Error: the dictionary " + dictionary + " is the table itself!\r\n";
  if (zt::same_file(dictionary, kRegistry))
    return "Error: the dictionary " + dictionary + " is the registry " + kRegistry + "!\r\n";
  if (zt::same_file(table, kRegistry))
    return "Error: the table " + table + " is the registry " + kRegistry + "!\r\n";
  return {};
}

int run(const std::string& table_name, const std::string& dictionary_name) {
  auto registry = zt::OutputFile::create(kRegistry, zt::OutputFile::Mode::Replace);
  if (!registry) zt::end_program(zt::kExitFailed, "File writing error!");

  auto table = zt::InputFile::open(table_name, zt::InputFile::Access::Seekable);
  if (!table) zt::end_program(zt::kExitFailed, "Can not open " + table_name + "!\r\n");

  if (const std::string clash = name_clash(table_name, dictionary_name); !clash.empty())
    zt::end_program(zt::kExitFailed, clash);
  if (!zt::registry_can_carry(dictionary_name))
    zt::end_program(zt::kExitFailed, "Can not write " + dictionary_name + "!\r\n");

  // Compared again with the open table as the file is started.
  auto dictionary =
      zt::OutputFile::create_apart_from(dictionary_name, zt::OutputFile::Mode::Replace, *table);
  if (dictionary.is_input)
    zt::end_program(zt::kExitFailed,
                    "Error: the dictionary " + dictionary_name + " is the table itself!\r\n");
  if (!dictionary.file)
    zt::end_program(zt::kExitFailed, "Can not write " + dictionary_name + "!\r\n");

  const std::string too_long = "Error: " + table_name + " too long!\r\n";
  if (table->size() > kMaxTableSize) zt::end_program(zt::kExitFailed, too_long);
  // One byte more than allowed shows a table that grew after it was measured.
  std::vector<unsigned char> bytes(kMaxTableSize + 1);
  const std::size_t size = table->read(bytes);
  if (table->failed()) zt::end_program(zt::kExitFailed, "Can not open " + table_name + "!\r\n");
  if (size > kMaxTableSize) zt::end_program(zt::kExitFailed, too_long);

  zt::say("Writing data");
  const Dictionary result = convert_table(std::span(bytes).first(size));
  zt::say(std::string(result.dots.size(), '.'));
  if (result.too_long_line) {
    zt::end_program(zt::kExitFailed, "\r\nError in " + std::to_string(*result.too_long_line) +
                                         "... Line too long (must be <=80 )!");
  }

  // Another run writing this registry or dictionary finishes first.
  const zt::FolderLock turn({&*dictionary.file, &*registry});
  dictionary.file->write(result.records);
  registry->write(zt::registry_line(dictionary_name, kRecordLength, result.line_count, "\r\n"));
  // The progress line is still open: the message goes on a line of its own.
  const std::string cannot_write_dictionary = "\r\nCan not write " + dictionary_name + "!\r\n";
  const std::string cannot_write_registry = std::string("\r\nCan not write ") + kRegistry + "!\r\n";
  if (!dictionary.file->finish()) zt::end_program(zt::kExitFailed, cannot_write_dictionary);
  if (!registry->finish()) zt::end_program(zt::kExitFailed, cannot_write_registry);
  zt::OutputFile* const pair[] = {&*dictionary.file, &*registry};
  std::size_t failed = 0;
  if (!zt::put_in_place(pair, &failed))
    zt::end_program(zt::kExitFailed, failed == 0 ? cannot_write_dictionary : cannot_write_registry);
  zt::flush_console();
  return zt::kExitOk;
}

}  // namespace
}  // namespace imtab2

int main(int argc, char** argv) {
  if (!zt::keep_standard_descriptors()) return zt::kExitFailed;
  zt::Arguments arguments(argc, argv);
  argc = arguments.count();
  argv = arguments.values();
  if (const auto code = zt::answer_help_or_version(argc, argv, imtab2::kProgramInfo)) return *code;
  if (argc > 1 && std::string_view(argv[1]) == "-q") return imtab2::run_quiet(argc, argv);
  zt::opening_sequence({std::string("IMTAB2.EXE Version 1.2 -- ") + std::string(zt::kMakerNotice),
                        "Warning: IMTAB2.EXE do not have sorting ability!"});
  if (argc != 3) {
    zt::say(imtab2::kUsage);
    zt::flush_console();
    return zt::kExitUsage;
  }
  return imtab2::run(argv[1], argv[2]);
}
