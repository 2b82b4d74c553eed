// Runs that write the same files take turns: each holds the folders it writes
// in from before its first write until its last file is in place, and a
// second run waits there, then does its whole job.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "files.h"

namespace zt {

class FolderLock {
 public:
  // Waits until this run holds every folder that one of the files is
  // written in; then clears away the temporaries of the files' names that a
  // run killed outright left there (OutputFile::remove_leftovers).
  explicit FolderLock(std::initializer_list<const OutputFile*> files);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  // What holds each folder's turn: a descriptor of the folder (POSIX), a
  // mutex named after it (Windows).
  std::vector<std::intptr_t> held_;
};

}  // namespace zt
