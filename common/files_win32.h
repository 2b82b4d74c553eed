// What the Windows files code shares between its own files (files, identity,
// replacement, temporaries). No Windows header here: a handle is the void*
// that HANDLE is, and a DWORD the unsigned long it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files.h"
#include "files_system.h"

namespace zt {

using Handle = void*;

// A name as Windows takes it (UTF-16; see files_win32.cpp).
std::wstring system_name(const std::string& path);
// The handle under a descriptor of the C runtime; INVALID_HANDLE_VALUE for
// none.
Handle handle_of(int fd);
// A descriptor of the C runtime over the handle (binary), which it owns from
// now on; -1, the handle closed, when there is none.
int descriptor_of(Handle handle, int flags);
// A second handle of the same open file (sharing its place in the file).
Handle duplicate(Handle handle);
// errno for the system's error code.
void set_errno_from(unsigned long error);
// CreateFileW on the name; errno set where it fails.
Handle open_handle(const std::string& path, unsigned long access, unsigned long share,
                   unsigned long disposition, unsigned long flags);
// Sharing everything: reading, writing, deleting and renaming.
extern const unsigned long kShareAll;

// A file's identity, or nullopt for a device, a pipe, or a file system that
// gives none.
std::optional<FileId> identity_of(Handle handle);
bool is_folder(Handle handle);
// A file on a disk: not a folder, device or pipe.
bool is_disk_file(Handle handle);

// What a name leads to now (links followed).
struct Look {
  bool exists = false;
  bool folder = false;
  bool disk_file = false;
  unsigned long attributes = 0;
  std::optional<FileId> id;
  std::optional<std::uint64_t> size;  // of a disk file
};
Look look_at(const std::string& path);

// Whether the name now leads to the file of that identity.
bool leads_to(const std::string& path, const std::optional<FileId>& id);

// The name finally written and what is there: a symbolic link is followed to
// the file it leads to. A link that leads nowhere (dangling, a loop) is a
// name that cannot be written: nullopt.
struct Resolved {
  std::string path;
  Look look;
};
std::optional<Resolved> resolve_links(const std::string& path);

// How many UTF-16 units the UTF-8 name takes, as Windows counts its length.
std::size_t utf16_units(const std::string& utf8);
// What a temporary of the target name begins with (temporaries.h), cut
// between characters.
std::string windows_temporary_prefix(const std::string& target_name);
// Six letters or digits, different at every call of every run.
std::string unique_letters();

// Removes the name of the open file (whatever has happened to its other
// names) as soon as the last handle of it is closed.
bool delete_by_handle(Handle handle);

}  // namespace zt
