// Runs' turns on Windows: a named mutex for each folder, named after the
// folder's identity (its volume and file number, zt::file_id), so that every
// name of one folder (a drive letter or a UNC path, another case, "/" or "\")
// is one turn. A mutex leaves nothing behind, and the turn of a run killed
// outright passes on (the next one's wait ends "abandoned", which is the
// turn). The turns are those of one machine: a folder on a share written from
// two machines at once takes no turns between them.
#include "folder_lock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "utf16_win32.h"

namespace zt {
namespace {

// The mutex of one folder's turn: in the global namespace, seen from every
// session of the machine, or the session's own where that is refused.
HANDLE turn_of(const FileId& folder) {
  char id[64];
  std::snprintf(id, sizeof id, "ztsuite-folder-%016llx-%016llx",
                static_cast<unsigned long long>(folder.device),
                static_cast<unsigned long long>(folder.inode));
  for (const char* space : {"Global\\", "Local\\"}) {
    const std::wstring name = to_utf16(std::string(space) + id);
    if (HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str())) return mutex;
  }
  return nullptr;
}

}  // namespace

// As on POSIX: several folders are taken in one order, so that two runs that
// write into the same two folders cannot wait for each other forever, and a
// folder whose turn cannot be had is passed over (a turn the system cannot
// give must not stop the user's work).
FolderLock::FolderLock(std::initializer_list<const OutputFile*> files) {
  std::vector<FileId> folders;
  bool found_all = true;
  for (const OutputFile* file : files) {
    const std::optional<FileId> id = file_id(file->folder());
    if (!id) {
      found_all = false;
      continue;
    }
    // One mutex twice would be owned twice, and released once.
    if (std::find(folders.begin(), folders.end(), *id) == folders.end()) folders.push_back(*id);
  }
  std::sort(folders.begin(), folders.end());
  bool turn_held = true;
  for (const FileId& folder : folders) {
    HANDLE mutex = turn_of(folder);
    const DWORD waited = mutex != nullptr ? WaitForSingleObject(mutex, INFINITE) : WAIT_FAILED;
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      turn_held = false;
      if (mutex != nullptr) CloseHandle(mutex);
      continue;
    }
    held_.push_back(reinterpret_cast<std::intptr_t>(mutex));
  }
  // With the turn held no other run is putting files in place here: the
  // temporaries a killed run left can go.
  if (turn_held && found_all) {
    for (const OutputFile* file : files) file->remove_leftovers();
  }
}

// A mutex is its owner thread's: the lock is released on the thread that
// took it, as every run does.
FolderLock::~FolderLock() {
  for (const std::intptr_t held : held_) {
    const auto mutex = reinterpret_cast<HANDLE>(held);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
}

}  // namespace zt
