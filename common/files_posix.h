// What the POSIX files code shares between its own files (files, identity,
// replacement, temporaries, syncing), and asks of each system in a file of
// that system's own (replace_linux.cpp, sync_linux.cpp).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "files.h"
#include "files_system.h"

namespace zt {

FileId id_of(const struct stat& st);

// The folder and the last name of a path.
std::string parent_of(const std::string& path);
std::string base_of(const std::string& path);

struct Resolved {
  std::string path;     // the name finally written
  bool exists = false;  // it leads to a file now, described by st
  struct stat st {};
};

// Follows a chain of symbolic links to the name that is finally written,
// which need not exist yet (a dangling link is followed too); nullopt for a
// loop or a chain the system would not follow.
std::optional<Resolved> resolve_links(std::string path);

// Whether the name now leads to the file of that identity.
bool leads_to(const std::string& path, const std::optional<FileId>& id);

// A temporary is its run's own once the run holds its lock and the name still
// leads to it: a run clearing leftovers removes only a temporary whose lock it
// can take, and it may have taken this one just before. (On a file system
// without locks nothing is cleared away either.)
bool hold_as_own(int fd, const std::string& name);

// Exchanges the files two names lead to in one step. False (errno says why)
// where the system or the file system cannot.
bool swap_names(const std::string& a, const std::string& b);

// Syncs the whole file system that holds the open file (for a folder that
// cannot be opened itself).
bool sync_file_system_of(int fd);

}  // namespace zt
