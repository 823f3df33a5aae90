/*
 * Records what the effect reports to its host, and turns each host-side call into the framework
 * steps it stands for. The constructor prepares the latency delay line, a first block size and the
 * timer; SetupProcessing then replaces that block size and resets, after which RunBlock can follow
 * block after block.
 */
#include "effect_test_wrapper.h"

#include "framework/IParam.h"

namespace effect_test {

EffectTestWrapper::EffectTestWrapper(const InstanceInfo&, const plugfw::PluginConfig& config)
    : IPluginAPIBase(config, plugfw::kApiVST3), IPluginProcessor(config) {
  CreateLatencyDelayLine(config.latency);
  SetBlockSize(kBlockSize);
  CreateTimer();
}

bool EffectTestWrapper::SendMidiMsg(const plugfw::MidiMessage&) { return true; }

void EffectTestWrapper::SetLatency(int samples) {
  latencyReports.push_back(samples);
  IPluginProcessor::SetLatency(samples);
}

void EffectTestWrapper::NotifyHostParamValue(int paramIdx, double normalizedValue) {
  paramNotifications.emplace_back(paramIdx, normalizedValue);
}

void EffectTestWrapper::HostParamChange(int paramIdx, double normalizedValue) {
  plugfw::IParam* param = GetParam(paramIdx);
  // An index without a parameter changes nothing and triggers no OnParamChange.
  if (!param) return;
  param->SetNormalized(normalizedValue);
  OnParamChange(paramIdx, plugfw::kParamChangeHost, 0);
}

void EffectTestWrapper::SetupProcessing(double sampleRate, int maxBlockSize) {
  SetSampleRate(sampleRate);
  SetBlockSize(maxBlockSize);
  // The reset comes last so that OnReset sees the new rate and block size.
  OnReset();
}

void EffectTestWrapper::RunBlock(double** inputs, int nIn, double** outputs, int nOut,
                                 int nFrames, bool hostBypass) {
  const int inChannels = NChannels(plugfw::kInputDirection);
  const int outChannels = NChannels(plugfw::kOutputDirection);
  SetChannelConnections(plugfw::kInputDirection, 0, nIn, true);
  // Channels past nIn are disconnected on each block, so a mono block after a stereo one keeps no
  // old connection. nIn must not exceed inChannels, or this count turns negative.
  SetChannelConnections(plugfw::kInputDirection, nIn, inChannels - nIn, false);
  SetChannelConnections(plugfw::kOutputDirection, 0, nOut, true);
  SetChannelConnections(plugfw::kOutputDirection, nOut, outChannels - nOut, false);
  AttachBuffersDouble(plugfw::kInputDirection, 0, nIn, inputs);
  AttachBuffersDouble(plugfw::kOutputDirection, 0, nOut, outputs);
  if (hostBypass) {
    CopyInputsToOutputsDouble(nFrames);
  } else {
    ProcessAttachedBuffersDouble(nFrames);
  }
}

}  // namespace effect_test
