// Replacements put in place as one change, the same on every system: each
// system exchanges the names, keeps an old file under a second name, renames
// and takes back in its own way (replace_posix.cpp, replace_win32.cpp).
#include "replace.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleanup.h"
#include "ending_signals.h"
#include "files_system.h"

namespace zt {

bool OutputFile::commit() {
  OutputFile* self = this;
  return finish() && put_in_place(std::span(&self, 1));
}

bool put_in_place(std::span<OutputFile* const> files, std::size_t* failed) {
  auto fail = [&](std::size_t index) {
    if (failed) *failed = index;
    for (OutputFile* file : files) file->discard();
    return false;
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->finished_) return fail(i);
    for (std::size_t j = 0; j < i; ++j) {
      // Two replacements of one file would leave one of them lost.
      if (!files[i]->temporary_.empty() && !files[j]->temporary_.empty() &&
          same_place(files[i]->target_, files[j]->target_))
        return fail(i);
    }
  }
  // The renames, with the ending signals held (files written in place have
  // none: a piece of a cut file, say).
  std::optional<HeldSignals> held;
  if (std::any_of(files.begin(), files.end(),
                  [](const OutputFile* f) { return !f->temporary_.empty(); }))
    held.emplace();
  std::vector<OutputFile::Placed> placed(files.size(), OutputFile::Placed::Failed);
  const auto take_back_before = [&](std::size_t end) {
    for (std::size_t j = end; j-- > 0;) {
      if (!files[j]->temporary_.empty()) files[j]->take_back(placed[j]);
    }
  };
  // The last rename has nothing after it to fail, unless a folder sync comes
  // after it: only then does it need its old file kept (a second name of a
  // file that another program holds could not even be removed on Windows).
  std::size_t last = files.size();
  while (last > 0 && files[last - 1]->temporary_.empty()) --last;
  bool kept = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->temporary_.empty()) continue;  // written in place
    placed[i] = files[i]->exchange_names();
    if (placed[i] == OutputFile::Placed::Failed) {
      // A new name (ENOENT) needs no second name. Otherwise the old files get
      // theirs all at once, so that nothing but the renames themselves comes
      // between the renames.
      const std::size_t end = !kept && errno != ENOENT ? files.size() : i + 1;
      for (std::size_t j = i; j < end; ++j) {
        if (!files[j]->temporary_.empty() && (kSyncsFolders || j + 1 < last))
          files[j]->keep_old_file();
      }
      kept = kept || end > i + 1;
      placed[i] = files[i]->rename_over();
    }
    if (placed[i] == OutputFile::Placed::Failed || placed[i] == OutputFile::Placed::Refused) {
      take_back_before(i);
      return fail(i);
    }
  }
  // Each folder is synced once where the system syncs folders; one that
  // cannot be takes the change back, as the old files are still at hand.
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OutputFile& file = *files[i];
    if (!kSyncsFolders || file.temporary_.empty() || !file.durable_ ||
        std::find(folders.begin(), folders.end(), file.folder_) != folders.end())
      continue;
    folders.push_back(file.folder_);
    if (!sync_folder(file.folder_, file.hold_fd_)) {
      take_back_before(files.size());
      return fail(i);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    OutputFile* const file = files[i];
    file->forget_made();
    if (file->temporary_.empty()) continue;
    // After an exchange the old file holds the temporary's name.
    if (placed[i] == OutputFile::Placed::Exchanged) remove_name(file->temporary_);
    if (!file->kept_.empty()) remove_name(std::exchange(file->kept_, std::string()));
    release_temporary(file->cleanup_slot_);
    file->temporary_.clear();
    if (file->hold_fd_ >= 0) close_descriptor(std::exchange(file->hold_fd_, -1));
  }
  return true;
}

}  // namespace zt
