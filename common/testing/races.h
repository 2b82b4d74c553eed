// Tools for the tests of runs that meet other runs, other users and the
// system between their steps: a trace of the program's file calls (whether a
// folder was synced), the folder lock the programs take, and a run held in
// the middle while the test changes its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/run_program.h"

namespace zt::testing {

// Options that run a program with the test tool that acts between its steps
// (testing/between_steps.cpp), set further by the variables it reads.
RunOptions between_steps();

// The trace of the run's calls to open, fsync and rename (one call a line, as
// strace writes them), or nullopt when strace cannot be run here.
std::optional<std::string> trace_files(const std::string& path,
                                       const std::vector<std::string>& args, std::string_view input,
                                       const std::filesystem::path& cwd,
                                       RunResult* result = nullptr);

// The names renamed over (the second name of each rename) after which no
// fsync of a folder followed in the trace.
std::vector<std::string> renames_without_folder_sync(const std::string& trace);

// Holds the advisory lock on a folder that the suite's programs take before
// they write there, until it is destroyed.
class FolderLockHolder {
 public:
  explicit FolderLockHolder(const std::filesystem::path& folder);
  ~FolderLockHolder();
  FolderLockHolder(const FolderLockHolder&) = delete;
  FolderLockHolder& operator=(const FolderLockHolder&) = delete;
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

// A program started with its standard output on a pipe that is not read, so
// that it stops in the middle of a run that prints much; the test changes
// files meanwhile, then lets it finish.
class StalledRun {
 public:
  StalledRun(const std::string& path, const std::vector<std::string>& args, std::string_view input,
             const std::filesystem::path& cwd);
  ~StalledRun();
  StalledRun(const StalledRun&) = delete;
  StalledRun& operator=(const StalledRun&) = delete;
  // Reads the program's output to its end and waits for it.
  RunResult finish();

 private:
  int pid_ = -1;
  int out_ = -1;
};

// Waits (up to 5 seconds) until the folder holds the given number of names.
bool wait_for_names(const Scratch& s, std::size_t count);

}  // namespace zt::testing
