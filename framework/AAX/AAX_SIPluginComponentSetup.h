// What one algorithm component of the effect declares: its MIDI and transport nodes,
// meters, auxiliary outputs, stem formats, plug-in ids and latency. DescribeEffects fills
// one per channel configuration and DescribeComponent turns it into host calls.
#pragma once

#include <cstdint>

#include "framework/PluginConfig.h"

namespace plugfw {

// Stem format of "no stem".
constexpr uint32_t AAX_eStemFormat_None = 0xFF9C0000u;
constexpr uint32_t AAX_eStemFormat_Mono = 0x00000001u;
// The four-character code 'none': an unset plug-in id.
constexpr int32_t kAAXNoPluginId = FourCharCode("none");

struct AAX_SIPluginComponentSetup {
  static constexpr int32_t kMaxAdditionalMIDINodes = 15;
  static constexpr int32_t kMaxAuxOutputStems = 32;

  AAX_SIPluginComponentSetup();

  bool mWantsGlobalMIDINode = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIChannelMask = 0xFFFF;
  bool mWantsInputMIDINode = false;
  const char* mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xFFFF;
  int32_t mNumAdditionalInputMIDINodes = 0;
  bool mWantsOutputMIDINode = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mWantsTransport = false;
  const char* mTransportNodeName = "Transport";
  int32_t mNumMeters = 0;
  const uint32_t* mMeterIds = nullptr;
  int32_t mNumAuxOutputStems = 0;
  const char* mAuxOutputStemNames[kMaxAuxOutputStems];
  uint32_t mAuxOutputStemFormats[kMaxAuxOutputStems];
  uint32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  uint32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  uint32_t mInputStemFormat = AAX_eStemFormat_Mono;
  uint32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mSetsProperty151 = false;
  bool mProperty60Value = true;
  bool mWantsSideChainInput = false;
  int32_t mManufacturerId = kAAXNoPluginId;
  int32_t mProductId = kAAXNoPluginId;
  int32_t mFirstPluginId = kAAXNoPluginId;
  int32_t mSecondPluginId = kAAXNoPluginId;
  bool mKeepsProperty304 = true;
  int32_t mLatency = 0;
};

}  // namespace plugfw
