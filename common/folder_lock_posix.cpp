#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files_posix.h"

namespace zt {

// What is locked, and how:
// - The folder itself, never a lock file: a folder always exists, outlives
//   every rename in it and leaves nothing behind, and a run killed outright
//   leaves no stale lock (the system drops it with the process). The files
//   themselves will not do: each run renames a new file over the name, so a
//   lock on the old file would no longer be the lock of the name.
// - flock(2): a folder can only be opened for reading, and a POSIX record
//   lock (fcntl, OFD included) of the kind that excludes others needs a file
//   open for writing. flock belongs to the open file, as an OFD lock does, so
//   nothing else in the program can drop it by closing another descriptor.
// - Several folders are taken in one order (device, inode), so two runs that
//   write into the same two folders cannot wait for each other forever.
// - A folder that cannot be opened or locked (no read permission, a file
//   system without locks) is passed over: a lock the system cannot give must
//   not stop the user's work.
FolderLock::FolderLock(std::initializer_list<const OutputFile*> files) {
  struct Folder {
    FileId id;
    int fd;
  };
  std::vector<Folder> folders;
  bool opened_all = true;
  for (const OutputFile* file : files) {
    const int fd = open(file->folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
      opened_all = false;
      continue;
    }
    if (fstat(fd, &st) != 0) {
      opened_all = false;
      close(fd);
      continue;
    }
    const Folder folder{id_of(st), fd};
    const bool seen = std::any_of(folders.begin(), folders.end(),
                                  [&](const Folder& f) { return f.id == folder.id; });
    if (seen) {
      close(fd);  // one process locking one folder twice would wait for itself
    } else {
      folders.push_back(folder);
    }
  }
  std::sort(folders.begin(), folders.end(),
            [](const Folder& a, const Folder& b) { return a.id < b.id; });
  bool turn_held = true;
  for (const Folder& folder : folders) {
    int result;
    do {
      result = flock(folder.fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) turn_held = false;
    held_.push_back(folder.fd);
  }
  // With the turn held no other run is putting files in place here: the
  // temporaries a killed run left can go.
  if (turn_held && opened_all) {
    for (const OutputFile* file : files) file->remove_leftovers();
  }
}

FolderLock::~FolderLock() {
  for (const std::intptr_t fd : held_) close(static_cast<int>(fd));
}

}  // namespace zt
