// The word processor's settings file "_ZTV.INI": 29 lines, each ended by
// CR LF, of fixed first settings and the adapter found by the video step.
#pragma once

#include <string>
#include <string_view>

namespace install {

inline constexpr const char* kSettingsFile = "_ZTV.INI";

// The file's bytes for an adapter and mode (the IBM 8514 is recorded in mode
// 0, whatever mode was found).
std::string settings_text(int GraphDriver, int GraphMode);

// Writes the settings file at path: a new file renamed over the old one once
// complete. 0 when written; 1 when it cannot be created or written, and the
// old file is then as it was.
int write_ini(const std::string& path, int GraphDriver, int GraphMode);

}  // namespace install
