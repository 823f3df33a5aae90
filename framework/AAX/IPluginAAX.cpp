#include "framework/AAX/IPluginAAX.h"

namespace plugfw {

IPluginAAX::IPluginAAX(const PluginConfig& config)
    : IPluginAPIBase(config, kApiAAX), IPluginProcessor(config) {
  SetChannelConnections(kInputDirection, 0, NChannels(kInputDirection), true);
  SetChannelConnections(kOutputDirection, 0, NChannels(kOutputDirection), true);
  if (NChannels(kInputDirection) > 0) CreateLatencyDelayLine(config.latency);
  SetBlockSize(kInitialBlockSize);
  CreateTimer();
}

IPluginAAX::~IPluginAAX() = default;

bool IPluginAAX::SendMidiMsg(const MidiMessage&) { return true; }

}  // namespace plugfw
