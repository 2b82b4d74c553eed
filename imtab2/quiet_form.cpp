/*
 * Checks the names, opens both outputs, reads the table, converts it in memory and then replaces
 * the dictionary and the registry as a pair. A step that fails before put_in_place() returns
 * through fail() with exit code 1, so the old files stay as they were. The registry line carries
 * the dictionary's line count, so both files are written from one conversion result, under one
 * folder lock.
 */
#include "quiet_form.h"

#include <span>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "files.h"
#include "filter_messages.h"
#include "folder_lock.h"
#include "phrase_dictionary.h"
#include "registry_name.h"
#include "replace.h"

namespace imtab2 {
namespace {

constexpr const char* kRegistry = "_user2.dat";

int fail(const std::string& name, const std::string& reason) {
  zt::complain("IMTAB2", name, reason);
  return zt::kExitFailed;
}

}  // namespace

int run_quiet(int argc, char** argv) {
  int exit_code = zt::kExitOk;
  auto arguments = zt::builder_arguments("IMTAB2", argc, argv, exit_code);
  if (!arguments) return exit_code;
  auto& [table_name, dictionary_name, shown, from_stdin, table] = *arguments;
  // Standard input has no table name to compare, so the checks on table_name are skipped for it.
  if (!from_stdin && zt::same_file(dictionary_name, table_name))
    return fail(dictionary_name, "is the table itself");
  if (zt::same_file(dictionary_name, kRegistry))
    return fail(dictionary_name, std::string("is the registry ") + kRegistry);
  if (!from_stdin && zt::same_file(table_name, kRegistry))
    return fail(table_name, std::string("is the registry ") + kRegistry);
  if (!zt::registry_can_carry(dictionary_name))
    return fail(dictionary_name, std::string("cannot be named in ") + kRegistry +
                                     " (a blank or line end in the name)");
  // The open table is passed along, so a name that came to mean another file since the checks
  // above is still compared with the file being read.
  auto registry =
      zt::OutputFile::create_apart_from(kRegistry, zt::OutputFile::Mode::Replace, table);
  if (!registry.file)
    return fail(kRegistry, registry.is_input ? "is the table itself" : "cannot write");
  auto dictionary =
      zt::OutputFile::create_apart_from(dictionary_name, zt::OutputFile::Mode::Replace, table);
  if (dictionary.is_input) return fail(dictionary_name, "is the table itself");
  if (!dictionary.file) return fail(dictionary_name, "cannot write");

  // One byte more than allowed shows a table too long (a pipe is not measured).
  std::vector<unsigned char> bytes(kMaxTableSize + 1);
  const std::size_t size = table.read(bytes);
  // Tested before the size, since a read cut short by an error would look like a smaller, complete
  // table.
  if (table.failed()) return fail(shown, "read error");
  if (size > kMaxTableSize)
    return fail(shown, "too long (more than " + std::to_string(kMaxTableSize) + " bytes)");
  const Dictionary result = convert_table(std::span(bytes).first(size));
  if (result.too_long_line) {
    return fail(shown, "line " + std::to_string(*result.too_long_line) +
                           ": Line too long (must be <=80 )!");
  }

  // Another run writing this registry or dictionary finishes first.
  const zt::FolderLock turn({&*dictionary.file, &*registry.file});
  dictionary.file->write(result.records);
  registry.file->write(
      zt::registry_line(dictionary_name, kRecordLength, result.line_count, "\r\n"));
  // Both files are finished before either takes its place, so a full disk met by the registry
  // still leaves the old dictionary.
  if (!dictionary.file->finish()) return fail(dictionary_name, "cannot write");
  if (!registry.file->finish()) return fail(kRegistry, "cannot write");
  // The order gives `failed` its meaning: 0 is the dictionary, 1 the registry.
  zt::OutputFile* const pair[] = {&*dictionary.file, &*registry.file};
  std::size_t failed = 0;
  if (!zt::put_in_place(pair, &failed))
    return fail(failed == 0 ? dictionary_name : std::string(kRegistry), "cannot write");
  return zt::kExitOk;
}

}  // namespace imtab2
