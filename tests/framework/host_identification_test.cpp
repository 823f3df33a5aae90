/*
 * Checks that a host's name is turned into its numeric id by a search for known fragments that
 * ignores case. Names without a match, empty names and null give 0. Only the first 255 characters
 * count, which the second test checks on both sides of the limit.
 */
#include <string>

#include <gtest/gtest.h>

#include "framework/HostIdentification.h"

namespace plugfw {
namespace {

TEST(IdentifyHostByName, KnownNames) {
  struct Case {
    const char* name;
    HostId id;
  };
  // Some names fit more than one rule, which fixes the order of the rules: "WaveLab Elements 11"
  // must give 32, not the 31 of "WaveLab Pro" or the 51 of "Some Element Host".
  const Case cases[] = {
      {"REAPER", 1},
      {"Reaper64", 1},
      {"Pro Tools", 0},  // the blank breaks "protools"
      {"ProTools", 2},
      {"Ableton Live 11", 9},
      {"VST Live", 57},
      {"WaveLab Elements 11", 32},
      {"WaveLab Pro", 31},
      {"Some Element Host", 51},
      {"kv_elementfx", 51},
      {"Studio One", 0},
      {"PreSonus Studio One", 26},
      {"Cubase and Nuendo", 3},
      {"Bitwig Studio", 34},
      {"BitwigStudio", 0},
      {"VST3PluginTestHost", 27},
      {"Blue Cat's VST Host", 44},
      {"iZotope VST3 Host", 60},
      {"com.uaudio.luna", 55},
      {"Standalone", 24},
      {"www", 35},
      {"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentifyHostByName(c.name), c.id) << (c.name ? c.name : "(null)");
  }
}

TEST(IdentifyHostByName, LongNamesAreCutTo255Characters) {
  struct Case {
    std::string name;
    HostId id;
  };
  // With 249 characters in front, the six letters of "reaper" end exactly at 255 and still count.
  const Case cases[] = {
      {"Reaper" + std::string(994, 'x'), 1},
      {std::string(994, 'x') + "reaper", 0},
      {std::string(249, 'x') + "reaper" + std::string(745, 'x'), 1},  // ends at character 255
      {std::string(250, 'x') + "reaper" + std::string(744, 'x'), 0},  // one character cut off
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.name.size(), 1000u);
    EXPECT_EQ(IdentifyHostByName(c.name.c_str()), c.id);
  }
}

}  // namespace
}  // namespace plugfw
