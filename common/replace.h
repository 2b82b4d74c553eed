// Replacements put in place: the new files that OutputFile (files.h) built
// beside their targets renamed over them, several as one change.
#pragma once

#include <cstddef>
#include <span>

#include "files.h"

namespace zt {

// Puts finished replacements in place as one change: each is renamed over
// its target while the signals that would end the program are held; if one
// cannot be, those already in place are taken back, so either every target
// holds its new file or every target its old one. Each folder is then synced,
// so a power loss cannot bring an old file back; a folder that cannot be
// synced takes the change back too. False (and *failed set to the index of
// the file at fault) on failure, and no replacement is left beside its
// target. Files written in place are passed over. (Where two names cannot be
// exchanged, the old file is kept under a second name, a hard link, until the
// end; a file system that has neither cannot take back an old file that a
// rename replaced.)
bool put_in_place(std::span<OutputFile* const> files, std::size_t* failed = nullptr);

}  // namespace zt
