// The AAX base of a plug-in class: the framework plug-in and its audio side, built as the
// AAX deliverable builds them. The AAX face that the host holds (effect parameters,
// rendering, state) is added on top of this with the effect-parameters object.
#pragma once

#include "framework/IPluginAPIBase.h"
#include "framework/IPluginProcessor.h"
#include "framework/PluginConfig.h"

namespace plugfw {

class IPluginAAX : public IPluginAPIBase, public IPluginProcessor {
 public:
  static constexpr int kInitialBlockSize = 512;

  // API kind "AAX"; every channel connected; a bypass delay of the configured latency;
  // blocks of 512 frames; the idle timer.
  explicit IPluginAAX(const PluginConfig& config);
  ~IPluginAAX() override;
  IPluginAAX(const IPluginAAX&) = delete;
  IPluginAAX& operator=(const IPluginAAX&) = delete;

  // No host MIDI output yet: the message is accepted and dropped.
  bool SendMidiMsg(const MidiMessage& message) override;
};

}  // namespace plugfw
