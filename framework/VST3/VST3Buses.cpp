// Audio and event buses built from the channel configurations, and the host's requests
// for other speaker arrangements.
#include <bitset>
#include <cstdio>

#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "framework/VST3/VST3Strings.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kBusNameUnits = 128;
constexpr HostId kHostArdour = 28;
constexpr HostId kHostMixbus32c = 50;

// Counts one channel per set bit, so 0x3F gives 6 and the empty arrangement gives 0. Which
// speakers the bits name plays no part.
int SpeakerCount(SpeakerArrangement arrangement) {
  return static_cast<int>(std::bitset<64>(arrangement).count());
}

// "Input 1 (1-2)": bus number, first and last channel among the direction's channels.
void FormatBusName(String128 out, ChannelDirection direction, int busIndex, int firstChannel,
                   int channels) {
  // As long as the String128 it is widened into, counting the terminator; snprintf cuts a longer
  // text. Bus index 1 with first channel 3 and 2 channels reads "Input 2 (3-4)".
  char name[kBusNameUnits];
  std::snprintf(name, sizeof(name), direction == kInputDirection ? "Input %d (%d-%d)"
                                                                  : "Output %d (%d-%d)",
                busIndex + 1, firstChannel, firstChannel + channels - 1);
  WidenBytes(out, kBusNameUnits, name);
}

// Appends one bus, so callers add the buses of a direction in index order. Index 0 becomes the
// main bus and is active by default; later ones are auxiliary and start inactive until the host
// activates them.
void AddAudioBus(SingleComponentEffect& effect, ChannelDirection direction, int busIndex,
                 int firstChannel, int channels, SpeakerArrangement arrangement) {
  String128 name = {};
  FormatBusName(name, direction, busIndex, firstChannel, channels);
  const BusType type = busIndex == 0 ? kMain : kAux;
  const int32 flags = busIndex == 0 ? Steinberg::Vst::BusInfo::kDefaultActive : 0;
  if (direction == kInputDirection) {
    effect.addAudioInput(name, arrangement, type, flags);
  } else {
    effect.addAudioOutput(name, arrangement, type, flags);
  }
}

void AddConfigBuses(SingleComponentEffect& effect, ChannelDirection direction,
                    const ChannelIOConfig& config) {
  // Channel numbers run on across the buses of one direction: buses of 2 and 1 channels are
  // labelled 1-2 and 3-3.
  int firstChannel = 1;
  for (int j = 0; j < config.NBuses(direction); ++j) {
    const int channels = config.GetBus(direction, j)->nChannels;
    AddAudioBus(effect, direction, j, firstChannel, channels,
                IPluginVST3ProcessorBase::SpeakerArrangementForBus(direction, j, config));
    firstChannel += channels;
  }
}

// Compares bus by bus on channel count alone, so two different two-speaker arrangements both fit a
// two-channel bus. The bus count must be equal too, which also keeps the index within the
// configuration's buses.
bool BusesMatch(const ChannelIOConfig& config, ChannelDirection direction,
                const SpeakerArrangement* arrangements, int count) {
  if (config.NBuses(direction) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (config.GetBus(direction, i)->nChannels != SpeakerCount(arrangements[i])) return false;
  }
  return true;
}

}  // namespace

SpeakerArrangement IPluginVST3ProcessorBase::SpeakerArrangementForChannels(int channels) {
  // Each arrangement listed has exactly as many bits set as the channels it stands for; 0x63F, for
  // 8, has 2 + 2 + 4. A new case must keep to this, because BusesMatch counts the bits when the
  // host sends an arrangement back. Counts not listed give the empty arrangement.
  switch (channels) {
    case 1: return 0x80000;
    case 2: return 0x3;
    case 3: return 0x103;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x63B;
    case 8: return 0x63F;
    case 9: return 0x73F;
    case 10: return 0x2D03F;
    // Bits 20 to 23 and 38 to 49, 4 + 12 = 16 speakers. The constants are 64 bits wide because the
    // upper group lies beyond bit 31.
    case 16: return (0xFULL << 20) | (0xFFFULL << 38);
    default: return 0;
  }
}

SpeakerArrangement IPluginVST3ProcessorBase::SpeakerArrangementForBus(
    ChannelDirection direction, int busIndex, const ChannelIOConfig& config) {
  const plugfw::BusInfo* bus = config.GetBus(direction, busIndex);
  return bus ? SpeakerArrangementForChannels(bus->nChannels) : 0;
}

void IPluginVST3ProcessorBase::CreateBuses(SingleComponentEffect& effect) {
  // Each direction has its own configuration index, so the inputs and the outputs may be built
  // from two different configurations. A null configuration adds no buses for its direction.
  int inputConfig = 0;
  int outputConfig = 0;
  GetMaxBusCount(kInputDirection, &inputConfig);
  const int maxOutputBuses = GetMaxBusCount(kOutputDirection, &outputConfig);
  if (const ChannelIOConfig* config = GetIOConfig(inputConfig)) {
    AddConfigBuses(effect, kInputDirection, *config);
  }
  if (const ChannelIOConfig* config = GetIOConfig(outputConfig)) {
    AddConfigBuses(effect, kOutputDirection, *config);
  }
  // A plug-in of type 2 with no output bus in its configurations still shows the host one main
  // output. Its arrangement is empty and it is not active by default.
  if (GetPlugType() == 2 && maxOutputBuses == 0) {
    effect.addAudioOutput(STR16("Dummy Output"), 0, kMain, 0);
  }
  // Event buses have one channel each and are made only here; ApplyBusArrangements replaces audio
  // buses and leaves these alone.
  if (DoesMidiIn()) effect.addEventInput(STR16("MIDI Input"), 1);
  if (DoesMidiOut()) effect.addEventOutput(STR16("MIDI Output"), 1);
}

int IPluginVST3ProcessorBase::FindIOConfigForArrangements(const SpeakerArrangement* inputs,
                                                          int numInputs,
                                                          const SpeakerArrangement* outputs,
                                                          int numOutputs) const {
  // A null array is accepted only with a count of 0, so BusesMatch can read every entry it is
  // asked for.
  if (numInputs < 0 || numOutputs < 0) return -1;
  if ((numInputs > 0 && !inputs) || (numOutputs > 0 && !outputs)) return -1;
  // The first configuration that fits both directions wins, so the order of the configurations
  // decides between several with equal channel counts.
  for (int i = 0; i < NIOConfigs(); ++i) {
    const ChannelIOConfig& config = *GetIOConfig(i);
    if (BusesMatch(config, kInputDirection, inputs, numInputs) &&
        BusesMatch(config, kOutputDirection, outputs, numOutputs)) {
      return i;
    }
  }
  return -1;
}

bool IPluginVST3ProcessorBase::ApplyBusArrangements(SingleComponentEffect& effect, HostId hostId,
                                                    const SpeakerArrangement* inputs,
                                                    int numInputs,
                                                    const SpeakerArrangement* outputs,
                                                    int numOutputs) {
  SetChannelConnections(kInputDirection, 0, NChannels(kInputDirection), false);
  SetChannelConnections(kOutputDirection, 0, NChannels(kOutputDirection), false);
  // Tested before any bus is removed, so a request that fits no configuration leaves the host's
  // bus list as it was. It also vouches for the counts and pointers that AddAudioBuses reads
  // below.
  if (FindIOConfigForArrangements(inputs, numInputs, outputs, numOutputs) < 0) return false;
  // For these two hosts a fitting request is accepted while the existing buses, with their names
  // and arrangements, stay in place.
  if (hostId == kHostArdour || hostId == kHostMixbus32c) return true;
  // Adding a bus appends to the list, so the old audio buses have to go first or the new ones
  // would follow them.
  effect.removeAudioBusses();
  AddAudioBuses(effect, kInputDirection, inputs, numInputs);
  AddAudioBuses(effect, kOutputDirection, outputs, numOutputs);
  return true;
}

// Keeps the host's own arrangements instead of those from SpeakerArrangementForChannels, so each
// bus carries the speakers the host asked for. Names and channel ranges are worked out anew from
// the bit counts.
void IPluginVST3ProcessorBase::AddAudioBuses(SingleComponentEffect& effect,
                                             ChannelDirection direction,
                                             const SpeakerArrangement* arrangements, int count) {
  int firstChannel = 1;
  for (int j = 0; j < count; ++j) {
    const int channels = SpeakerCount(arrangements[j]);
    AddAudioBus(effect, direction, j, firstChannel, channels, arrangements[j]);
    firstChannel += channels;
  }
}

tresult PLUGIN_API IPluginVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) try {
  // Lives for the whole change of buses. In a function try block it is destroyed before the
  // handler below runs, so the host call has ended by the time an exception is turned into a
  // result.
  VST3HostCall call(*this);
  return ApplyBusArrangements(*this, GetHostId(), inputs, numIns, outputs, numOuts)
             ? kResultTrue
             : kResultFalse;
} catch (...) {
  return VST3HostEntryResult();
}

}  // namespace plugfw
