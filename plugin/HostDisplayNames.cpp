/*
 * Turns a host id into display text by a bounds-checked lookup in a fixed table, with a fallback
 * word for ids outside it.
 */
#include "plugin/HostDisplayNames.h"

namespace {

// Indexed by host id - 1.
constexpr const char* kHostDisplayNames[] = {
    "Reaper",              "Protools",           "Cubase",
    "Nuendo",              "Cakewalk",           "Vegas",
    "FL Studio",           "Samplitude",         "Ableton Live",
    "Tracktion",           "n-Track Studio",     "Melodyne",
    "Vst-Scanner",         "Aulab",              "Forte",
    "Chainer",             "Audition",           "Orion",
    "Bias",                "Sawstudio",          "Logic Pro",
    "Garageband",          "Digital Performer",  "Standalone",
    "Audiomulch",          "Studio One",         "Vst3 Test Host",
    "Ardour",              "Renoise",            "OpenMPT",
    "Wavelab",             "Wavelab Elements",   "TwistedWave",
    "Bitwig Studio",       "WWW",                "Reason",
    "GoldWave",            "Waveform",           "Audacity",
    "Acoustica",           "Plugindoctor",       "Izotope RX",
    "Savihost",            "Blue Cat's Vst Host", "Sadie",
    "SpectraLayers",       "VSTHost",            "VST Plugin Analyser",
    "Wavosaur",            "Mixbus32C",          "Kushview Element",
    "Juce VST Host",       "NI Komplete Kontrol", "VST3Shell",
    "Luna",                "AudioGridderServer", "VST Live",
    "Equalizer APO",       "Architect",          "Izotope VST3 Host",
};

// Derived from the array, so the range check in GetHostDisplayName follows the table's size.
constexpr int kHostCount = static_cast<int>(sizeof(kHostDisplayNames) / sizeof(kHostDisplayNames[0]));
// Stops the build when a name is added or dropped; a swapped pair still compiles and would
// mislabel two hosts, since position alone ties name to id.
static_assert(kHostCount == 60, "one display name per host id 1 to 60");

}  // namespace

void GetHostDisplayName(int hostId, plugfw::TextBuffer& out) {
  const bool known = hostId >= 1 && hostId <= kHostCount;
  // Id 2 reads element 1, "Protools", and id 60 reads element 59, the last; 0, negatives and 61
  // upward never index the array.
  out.Set(known ? kHostDisplayNames[hostId - 1] : "Unknown");
}
