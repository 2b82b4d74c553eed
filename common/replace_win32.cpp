// Replacements put in place on Windows, which cannot exchange two names: a
// second name (a hard link) keeps each old file that a later failure could
// need to take back, and a rename over a name that another program holds is
// tried again for a moment.
#include "replace.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "files_system.h"
#include "files_win32.h"
#include "windows_names.h"

namespace zt {

// Windows cannot open a folder to sync it: a rename written through
// (MOVEFILE_WRITE_THROUGH) is on the disk when MoveFileExW returns, and no
// step after the renames can fail.
const bool kSyncsFolders = false;

bool sync_folder(const std::string& /*folder*/, int /*file_fd*/) {
  return true;
}

namespace {

// A rename over a name that another program holds open (a reader, a virus
// scanner, an indexer) fails until it lets go: tried again for about a
// second, then given up.
constexpr int kRenameTries = 20;
constexpr DWORD kRenamePauseMs = 50;

bool rename_replacing(const std::string& from, const std::string& to) {
  const std::wstring wfrom = system_name(from);
  const std::wstring wto = system_name(to);
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kRenameTries) {
      set_errno_from(error);
      return false;
    }
    Sleep(kRenamePauseMs);
  }
}

}  // namespace

// Windows cannot exchange two names: the old file is kept under a second name
// instead (keep_old_file).
OutputFile::Placed OutputFile::exchange_names() {
  if (apart_from_ && leads_to(target_, apart_from_)) return Placed::Refused;
  errno = ENOSYS;
  return Placed::Failed;
}

// The old file gets a second name (a hard link beside it, of a temporary's
// form, so that a run killed meanwhile leaves only a leftover to clear)
// before the change's first rename. A file system without hard links (FAT)
// keeps none.
void OutputFile::keep_old_file() {
  const Look old = look_at(target_);
  had_old_ = old.exists;
  if (!had_old_ || !old.disk_file || !kept_.empty()) return;
  const std::string prefix = windows_temporary_prefix(windows_base_of(target_));
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = windows_join(folder_, prefix + unique_letters());
    if (CreateHardLinkW(system_name(name).c_str(), system_name(target_).c_str(), nullptr)) {
      kept_ = std::move(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return;
  }
}

OutputFile::Placed OutputFile::rename_over() {
  if (!rename_replacing(temporary_, target_)) return Placed::Failed;
  // No longer a temporary to keep from a run clearing leftovers; held open,
  // the new file could not be renamed over again if the change is taken back.
  if (hold_fd_ >= 0) close_descriptor(std::exchange(hold_fd_, -1));
  if (!kept_.empty()) return Placed::Kept;
  return had_old_ ? Placed::Replaced : Placed::Created;
}

void OutputFile::take_back(Placed how) {
  // The old file's second name goes back over the target. (If even that
  // fails, the second name is left as it is: it is the old file's only one.)
  if (how == Placed::Kept) {
    rename_replacing(kept_, target_);
    kept_.clear();
    return;
  }
  // A new name is taken back; a file system without hard links has lost the
  // old file of a Replaced target, which nothing can take back.
  if (how == Placed::Created) rename_replacing(target_, temporary_);
}

}  // namespace zt
