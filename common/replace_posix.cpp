// Replacements put in place: exchanging names where the system can, a second
// name for the old file where it cannot, and taking a change back.
#include "replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "cleanup.h"
#include "ending_signals.h"
#include "files_posix.h"
#include "temporaries.h"

namespace zt {
namespace {

// Whether this run may remove a name of that file from the folder: in a
// sticky folder only the file's owner, the folder's or root may.
bool may_remove(const std::string& folder, const struct stat& file) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  const uid_t self = geteuid();
  return !(st.st_mode & S_ISVTX) || self == 0 || file.st_uid == self || st.st_uid == self;
}

}  // namespace

OutputFile::Placed OutputFile::exchange_names() {
  // The name may have been changed to lead to the input since the file was
  // started: the input is never what a replacement is renamed over.
  if (apart_from_ && leads_to(target_, apart_from_)) return Placed::Refused;
  // Exchanging the names keeps the old file (now under the temporary's name)
  // until every file of the change is in place, so a later failure can put it
  // back.
  if (swap_names(temporary_, target_)) {
    struct stat old {};
    if (lstat(temporary_.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
      // A folder took the name meanwhile: a rename would have been refused.
      take_back(Placed::Exchanged);
      return Placed::Refused;
    }
    return Placed::Exchanged;
  }
  return Placed::Failed;  // errno says why
}

// Where the names cannot be exchanged, the old file gets a second name (a
// hard link beside it, of a temporary's form, so that a run killed meanwhile
// leaves only a leftover to clear) before the change's first rename.
void OutputFile::keep_old_file() {
  struct stat old {};
  had_old_ = !(lstat(target_.c_str(), &old) != 0 && errno == ENOENT);
  if (!had_old_ || !S_ISREG(old.st_mode) || !may_remove(folder_, old) || !kept_.empty()) return;
  const std::string prefix = folder_ + "/" + temporary_prefix(base_of(target_));
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = prefix + std::string(kUniqueChars, 'X');
    const int reserved = mkostemp(name.data(), O_CLOEXEC);
    if (reserved < 0) return;
    ::close(reserved);
    unlink(name.c_str());  // the link takes the name just made
    if (link(target_.c_str(), name.c_str()) == 0) {
      kept_ = std::move(name);
      return;
    }
    if (errno != EEXIST) return;
  }
}

OutputFile::Placed OutputFile::rename_over() {
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return Placed::Failed;
  if (!kept_.empty()) return Placed::Kept;
  return had_old_ ? Placed::Replaced : Placed::Created;
}

void OutputFile::take_back(Placed how) {
  if (how == Placed::Exchanged) {
    swap_names(temporary_, target_);
    return;
  }
  // The old file's second name goes back over the target. (If even that
  // fails, the second name is left as it is: it is the old file's only one.)
  if (how == Placed::Kept) {
    rename(kept_.c_str(), target_.c_str());
    kept_.clear();
    return;
  }
  // A new name is taken back; a file system that can neither exchange names
  // nor give a file a second name has lost the old file of a Replaced
  // target, which nothing can take back.
  if (how == Placed::Created) rename(target_.c_str(), temporary_.c_str());
}
}  // namespace zt
