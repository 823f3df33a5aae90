/*
 * Maps a host application's name to a numeric code by looking for known fragments in it. The name
 * is lowered into a fixed stack buffer and compared with the rows of one table from top to bottom;
 * the first row found in it supplies the code. Nothing is allocated or remembered between calls.
 */
#include "framework/HostIdentification.h"

#include <cstring>

#include "framework/AsciiCase.h"

namespace plugfw {

namespace {

// The alternative is a second fragment for the same code, or null when the row has just one.
struct HostTest {
  const char* text;
  const char* alternative;
  HostId id;
};

// Tried strictly in this order: an earlier, shorter text hides a later one containing it.
constexpr HostTest kHostTests[] = {
    {"vst live", nullptr, 57},
    {"reaper", nullptr, 1},
    {"protools", nullptr, 2},
    {"cubase", nullptr, 3},
    {"nuendo", nullptr, 4},
    {"cakewalk", nullptr, 5},
    {"vegas", nullptr, 6},
    {"fruity", nullptr, 7},
    {"samplitude", nullptr, 8},
    {"live", nullptr, 9},
    {"tracktion", nullptr, 10},
    {"ntracks", nullptr, 11},
    {"melodyne", nullptr, 12},
    {"vstmanlib", nullptr, 13},
    {"aulab", nullptr, 14},
    {"forte", nullptr, 15},
    {"chainer", nullptr, 16},
    {"audition", nullptr, 17},
    {"orion", nullptr, 18},
    {"bias", nullptr, 19},
    {"sawstudio", nullptr, 20},
    {"logic", nullptr, 21},
    {"garageband", nullptr, 22},
    {"digital", nullptr, 23},
    {"audiomulch", nullptr, 25},
    {"presonus", nullptr, 26},
    {"vst3plugintesthost", nullptr, 27},
    {"ardour", nullptr, 28},
    {"renoise", nullptr, 29},
    {"openmpt", nullptr, 30},
    {"wavelab elements", nullptr, 32},
    {"wavelab", nullptr, 31},
    {"twistedwave", nullptr, 33},
    {"bitwig studio", nullptr, 34},
    {"reason", nullptr, 36},
    {"gwvst", nullptr, 37},
    {"waveform", nullptr, 38},
    {"audacity", nullptr, 39},
    {"acoustica", nullptr, 40},
    {"plugindoctor", nullptr, 41},
    {"izotope rx", nullptr, 42},
    {"savihost", nullptr, 43},
    {"blue cat's vst host", nullptr, 44},
    {"sadie", nullptr, 45},
    {"spectralayers", nullptr, 46},
    {"vsthost", nullptr, 47},
    {"vst plugin analyser", nullptr, 48},
    {"wavosaur", nullptr, 49},
    {"mixbus32c", nullptr, 50},
    {"kv_elementfx", "element", 51},
    {"juce vst host", nullptr, 52},
    {"komplete kontrol", nullptr, 53},
    {"vst3shell", nullptr, 54},
    {"com.uaudio.luna", nullptr, 55},
    {"audiogridderserver", nullptr, 56},
    {"equalizer apo", nullptr, 58},
    {"architect", nullptr, 59},
    {"izotope vst3 host", nullptr, 60},
    {"standalone", nullptr, 24},
    {"www", nullptr, 35},
};

constexpr int kLoweredCapacity = 256;

}  // namespace

HostId IdentifyHostByName(const char* hostName) {
  char lowered[kLoweredCapacity];
  int length = 0;
  // A null name leaves the length at 0, and the empty string then matches no row because the
  // fragments are all non-empty.
  if (hostName) {
    for (; length < kLoweredCapacity - 1 && hostName[length]; ++length) {
      lowered[length] = AsciiToLower(hostName[length]);
    }
  }
  lowered[length] = 0;

  // A name may hold several fragments: "Digital Logic" contains both "logic" and "digital", and
  // gets 21 because that row stands before the one with 23. A new row has to go above the shorter
  // fragments it contains.
  for (const HostTest& test : kHostTests) {
    if (std::strstr(lowered, test.text)) return test.id;
    if (test.alternative && std::strstr(lowered, test.alternative)) return test.id;
  }
  return kHostUnknown;
}

}  // namespace plugfw
