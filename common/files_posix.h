// What the POSIX files code shares between its own files, and asks of each
// system in a file of that system's own (files_linux.cpp).
#pragma once

#include <string>

#include "files.h"

struct stat;

namespace zt {

FileId id_of(const struct stat& st);

// Exchanges the files two names lead to in one step. False (errno says why)
// where the system or the file system cannot.
bool swap_names(const std::string& a, const std::string& b);

// Syncs the whole file system that holds the open file (for a folder that
// cannot be opened itself).
bool sync_file_system_of(int fd);

}  // namespace zt
