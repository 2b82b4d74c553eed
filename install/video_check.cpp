/*
 * Finds the display adapter the installation is for and decides whether to go on with it. The
 * environment setting is parsed into an adapter and a mode, with a default when it is not set. The
 * video step then shows the adapter's name, takes the verdict and either waits for a key or asks
 * the user whether to continue. A failed detection or a refusal ends the step with nullopt.
 */
#include "video_check.h"

#include <cstdlib>

#include "answer_word.h"

namespace install {
namespace {

constexpr Adapter kPresentDayAdapter{9, 2};  // a VGA at 640 by 480
constexpr int kLastDriver = 10;
constexpr int kLastMode = 9;  // one digit: the settings file keeps its size

constexpr int kEga = 3;
constexpr int kEga64 = 4;
constexpr int kVga = 9;

// Reads a decimal number at the front of text; nullopt without digits. Large
// values stop growing once they are out of every range.
std::optional<int> take_number(std::string_view& text) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
    // The value never passes 9999, so it cannot overflow, while the remaining digits are still
    // consumed. Twenty nines give 9999, which the range check in parse_video_setting refuses.
    if (value < 1000) value = value * 10 + (text[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

}  // namespace

std::optional<Adapter> parse_video_setting(std::string_view value) {
  const auto driver = take_number(value);
  // The test for an empty rest must come before front(), which is undefined on an empty view; the
  // value "9" ends here.
  if (!driver || value.empty() || value.front() != ',') return std::nullopt;
  value.remove_prefix(1);
  const auto mode = take_number(value);
  if (!mode || !value.empty()) return std::nullopt;
  if (*driver < 1 || *driver > kLastDriver || *mode > kLastMode) return std::nullopt;
  return Adapter{*driver, *mode};
}

std::optional<Adapter> detect_adapter(const char* setting) {
  // Only an unset variable gives the default. An empty one goes to the parser, has no digits and
  // counts as a failed detection.
  if (setting == nullptr) return kPresentDayAdapter;
  return parse_video_setting(setting);
}

// When detection fails, both references keep the values they had.
int DetectDriver(int& GraphDriver, int& GraphMode) {
  const auto adapter = detect_adapter(std::getenv(kVideoSetting));
  if (!adapter) return 1;
  GraphDriver = adapter->driver;
  GraphMode = adapter->mode;
  return 0;
}

int video_verdict(const Adapter& adapter) {
  if (adapter.driver == kIbm8514) return 1;
  const bool colour_ega_or_vga =
      adapter.driver == kEga || adapter.driver == kEga64 || adapter.driver == kVga;
  if (colour_ega_or_vga && adapter.mode != 0) return 1;
  return 2;
}

std::optional<Adapter> video_step(Panel& panel, const VideoInput& input) {
  say_at(panel, 5, "Checking video adaptor...");
  Adapter adapter;
  if (DetectDriver(adapter.driver, adapter.mode) != 0) {
    soundf(panel.screen, 1000, 200);
    say_at(panel, 10, "Error: Detecting video adapro! Installing aborted!");
    return std::nullopt;
  }
  // The parser lets through only adapters 1 to 10, so the index stays within the 11 names.
  say_at(panel, 6,
         std::string("Video display card: ") +
             std::string(dname[static_cast<std::size_t>(adapter.driver)]));

  if (video_verdict(adapter) == 2) {
    soundf(panel.screen, 1000, 200);
    say_at(panel, 8, "ZTV can run only on VGA, color EGA(640x350) or IBM8514 video");
    say_at(panel, 9, "and monitors only. Your video card is not compatible to ZTV!");
    panel.mywin.setxy(2, 10);
    panel.mywin.write("Do you want to continue installation(Y/N)?");
    panel.mywin.flush();
    const auto word = input.answer_word();
    // End of input counts as a refusal. With an answer that is not a no, the adapter is returned
    // despite verdict 2.
    if (!word || answer_is_no(*word)) {
      say_at(panel, 11, "Installing aborted!");
      return std::nullopt;
    }
    return adapter;
  }
  say_at(panel, 9, "Press any key to continue...");
  input.key();
  return adapter;
}

}  // namespace install
