// The video step: which adapter the machine has (in the graphics library's
// adapter and mode numbers), its name, and whether the word processor can
// run on it. Here the adapter comes from the setting ZTV_VIDEO.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "panel.h"

namespace install {

inline constexpr const char* kVideoSetting = "ZTV_VIDEO";

struct Adapter {
  int driver = 0;  // 1 to 10
  int mode = 0;    // its highest graphics mode
  bool operator==(const Adapter&) const = default;
};

inline constexpr int kIbm8514 = 6;

// The adapter's name after "Video display card: ", by adapter number.
inline constexpr std::array<std::string_view, 11> dname = {
    "requests detection",
    "a CGA",
    "an MCGA",
    "an EGA",
    "a 64K EGA",
    "a monochrome EGA",
    "an IBM 8514",
    "a Hercules monochrome",
    "an AT&T 6300 PC",
    "a VGA",
    "an IBM 3270 PC",
};

// "DRIVER,MODE" (decimal, adapter 1 to 10, mode 0 to 9); nullopt for any
// other value, "none" included.
std::optional<Adapter> parse_video_setting(std::string_view value);

// The detection: without a setting (nullptr) a VGA in mode 2.
std::optional<Adapter> detect_adapter(const char* setting);

// Detects the adapter named by the environment's ZTV_VIDEO into GraphDriver
// and GraphMode. 0 when detected, 1 when no adapter could be detected.
int DetectDriver(int& GraphDriver, int& GraphMode);

// 1: the word processor runs on the adapter; 2: it does not.
int video_verdict(const Adapter& adapter);

struct VideoInput {
  std::function<std::optional<std::string>()> answer_word;  // nullopt: end of input
  std::function<int()> key;                                 // one key press
};

// The video page, drawn on a fresh panel. The adapter to go on with, or
// nullopt when the installation was aborted (its message is shown).
std::optional<Adapter> video_step(Panel& panel, const VideoInput& input);

}  // namespace install
