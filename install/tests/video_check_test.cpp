/*
 * Checks the parsing of the adapter setting, the detection built on it and the verdict for each
 * adapter and mode. The setting is passed in as a plain string, so neither a panel nor the
 * environment is needed.
 */
#include "video_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using install::Adapter;

TEST(VideoSetting, DriverCommaModeOrAFailedDetection) {
  struct Case {
    std::string value;
    std::optional<Adapter> adapter;
  };
  // The refused values lie just outside the rules: adapters 0 and 11, mode 10, signs, blanks, a
  // third number. The twenty-digit ones would overflow an int if summed in full. Leading zeros are
  // accepted, so "09,02" is 9,2.
  const Case cases[] = {
      {"9,2", Adapter{9, 2}},
      {"3,1", Adapter{3, 1}},
      {"7,0", Adapter{7, 0}},
      {"10,0", Adapter{10, 0}},
      {"1,9", Adapter{1, 9}},
      {"09,02", Adapter{9, 2}},
      {"none", std::nullopt},
      {"", std::nullopt},
      {"9", std::nullopt},
      {"9,", std::nullopt},
      {",2", std::nullopt},
      {"9,2,1", std::nullopt},
      {" 9,2", std::nullopt},
      {"9,2 ", std::nullopt},
      {"9;2", std::nullopt},
      {"0,0", std::nullopt},
      {"11,0", std::nullopt},
      {"9,10", std::nullopt},
      {"-1,2", std::nullopt},
      {"+9,2", std::nullopt},
      {"VGA", std::nullopt},
      {"99999999999999999999,2", std::nullopt},
      {"9,99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(install::parse_video_setting(c.value), c.adapter) << c.value;
}

TEST(VideoSetting, WithoutTheSettingTheAdapterIsAVgaInMode2) {
  EXPECT_EQ(install::detect_adapter(nullptr), (Adapter{9, 2}));
  EXPECT_EQ(install::detect_adapter("none"), std::nullopt);
  EXPECT_EQ(install::detect_adapter("4,1"), (Adapter{4, 1}));
}

TEST(VideoVerdict, VgaColourEgaInTheirHigherModesAndThe8514) {
  for (int driver = 1; driver <= 10; ++driver) {
    for (int mode = 0; mode <= 2; ++mode) {
      const bool ega_or_vga = driver == 3 || driver == 4 || driver == 9;
      // Of the 30 pairs 9 expect verdict 1: adapter 6 in its three modes, and adapters 3, 4 and 9
      // in modes 1 and 2.
      const int expected = (driver == 6 || (ega_or_vga && mode != 0)) ? 1 : 2;
      EXPECT_EQ(install::video_verdict({driver, mode}), expected) << driver << "," << mode;
    }
  }
}

}  // namespace
