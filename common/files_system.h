// What the files code that every system shares (files.cpp, replace.cpp) asks
// of each system's own (the *_posix.cpp and *_win32.cpp files code).
#pragma once

#include <cstddef>
#include <string>

#include "files.h"

namespace zt {

// What a reader asks of the file at once.
inline constexpr std::size_t kReadBufferSize = kBlockSize;

// Up to `size` bytes: how many were read, 0 at the end, -1 on an error.
long long read_some(int fd, unsigned char* data, std::size_t size);
// All of the bytes, or false.
bool write_all(int fd, const unsigned char* data, std::size_t size);
void close_descriptor(int fd);
// A new file for writing under a name where nothing is yet; -1 with errno
// set (EEXIST where something is there).
int create_exclusively(const std::string& path);
// Removes the name from its folder.
bool remove_name(const std::string& path);

// Whether two names that need not exist name one entry of one folder.
bool same_place(const std::string& a, const std::string& b);

// Whether the system syncs a folder after its renames, a step that can still
// fail once every rename is done (and then takes the change back).
extern const bool kSyncsFolders;
// Makes the renames in a folder durable (the open file is one of the change).
bool sync_folder(const std::string& folder, int file_fd);

}  // namespace zt
