#include "framework/AAX/AAX_CIPluginParameters.h"

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CString.h"
#include "AAX_SDK/Interfaces/AAX_CheckedResult.h"

namespace plugfw {

namespace {

// Component property ids.
enum ComponentProperty : int32_t {
  kPropertyManufacturerId = 11,
  kPropertyProductId = 12,
  kPropertyFirstPluginId = 13,
  kPropertySecondPluginId = 14,
  kPropertyInputStemFormat = 51,
  kPropertyOutputStemFormat = 52,
  kPropertyLatency = 56,
  kPropertyProperty60 = 60,
  kPropertyHybridOutputStemFormat = 90,
  kPropertyHybridInputStemFormat = 91,
  kPropertySideChainInput = 116,
  kPropertyProperty151 = 151,
  kPropertyProperty300 = 300,
  kPropertyProperty304 = 304,
  kPropertyTransport = 306,
};

constexpr uint32_t kPrivateDataSize = 8;
constexpr uint32_t kStateNumberSize = 8;
constexpr int32_t kStateNumberOption = 1;
constexpr uint32_t kTransportChannelMask = 0xFFFF;

using Setup = AAX_SIPluginComponentSetup;
// Named as the assertions print them.
constexpr int32_t kMaxAdditionalMIDINodes = Setup::kMaxAdditionalMIDINodes;
constexpr int32_t kMaxAuxOutputStems = Setup::kMaxAuxOutputStems;

void DeclarePlaceholder(AAX_IComponentDescriptor& component, uint32_t field,
                        AAX_CheckedResult& result) {
  result = component.DeclarePrivateDataField(field, AAX_CIPluginParameters::kPlaceholderSize, 0);
}

void DeclareMidiFields(AAX_IComponentDescriptor& component, const Setup& setupInfo,
                       AAX_CheckedResult& result) {
  using P = AAX_CIPluginParameters;
  if (setupInfo.mWantsGlobalMIDINode) {
    result = component.DeclareMidiNodeField(P::kFieldGlobalMidiNode, P::kMidiNodeGlobal,
                                            setupInfo.mGlobalMIDINodeName,
                                            setupInfo.mGlobalMIDIChannelMask);
  } else {
    DeclarePlaceholder(component, P::kFieldGlobalMidiNode, result);
  }
  if (setupInfo.mWantsInputMIDINode) {
    result = component.DeclareMidiNodeField(P::kFieldInputMidiNode, P::kMidiNodeInput,
                                            setupInfo.mInputMIDINodeName,
                                            setupInfo.mInputMIDIChannelMask);
  } else {
    DeclarePlaceholder(component, P::kFieldInputMidiNode, result);
  }
  if (setupInfo.mWantsOutputMIDINode) {
    result = component.DeclareMidiNodeField(P::kFieldOutputMidiNode, P::kMidiNodeOutput,
                                            setupInfo.mOutputMIDINodeName,
                                            setupInfo.mOutputMIDIChannelMask);
  } else {
    DeclarePlaceholder(component, P::kFieldOutputMidiNode, result);
  }
  if (setupInfo.mWantsTransport) {
    result = component.DeclareMidiNodeField(P::kFieldTransportNode, P::kMidiNodeTransport,
                                            "Transport", kTransportChannelMask);
  } else {
    DeclarePlaceholder(component, P::kFieldTransportNode, result);
  }
  AAX_ASSERT(setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes);
  for (int32_t k = 0; k < kMaxAdditionalMIDINodes; ++k) {
    const uint32_t field = P::kFieldFirstAdditionalMidiNode + static_cast<uint32_t>(k);
    if (k < setupInfo.mNumAdditionalInputMIDINodes) {
      const AAX_CString name(setupInfo.mInputMIDINodeName);
      result = component.DeclareMidiNodeField(field, P::kMidiNodeInput, name.Get(),
                                              setupInfo.mInputMIDIChannelMask);
    } else {
      DeclarePlaceholder(component, field, result);
    }
  }
}

void DeclareAudioFields(AAX_IComponentDescriptor& component, const Setup& setupInfo,
                        AAX_CheckedResult& result) {
  using P = AAX_CIPluginParameters;
  result = component.DeclareAudioInputField(P::kFieldAudioInput);
  result = component.DeclareAudioOutputField(P::kFieldAudioOutput);
  result = component.DeclareBufferLengthField(P::kFieldBufferLength);
  result = component.DeclareSampleRateField(P::kFieldSampleRate);
  if (setupInfo.mNumMeters > 0) {
    result = component.DeclareMetersField(P::kFieldMeters, setupInfo.mMeterIds,
                                          static_cast<uint32_t>(setupInfo.mNumMeters));
  } else {
    DeclarePlaceholder(component, P::kFieldMeters, result);
  }
  if (setupInfo.mWantsSideChainInput)
    result = component.DeclareSideChainInputField(P::kFieldSideChainInput);
  AAX_ASSERT(setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems);
  for (int32_t i = 0; i < setupInfo.mNumAuxOutputStems && i < kMaxAuxOutputStems; ++i) {
    result = component.DeclareAuxOutputStem(0, setupInfo.mAuxOutputStemFormats[i],
                                            setupInfo.mAuxOutputStemNames[i]);
  }
  result = component.DeclarePrivateDataField(P::kFieldPrivateData, kPrivateDataSize, 0);
  result =
      component.DeclareDataInPortField(P::kFieldStateNumber, kStateNumberSize, kStateNumberOption);
}

void AddProperties(AAX_IPropertyMap& properties, const Setup& setupInfo,
                   AAX_CheckedResult& result) {
  if (setupInfo.mSetsProperty151) result = properties.AddProperty(kPropertyProperty151, 1);
  const bool hybridIn = setupInfo.mHybridInputStemFormat != AAX_eStemFormat_None;
  const bool hybridOut = setupInfo.mHybridOutputStemFormat != AAX_eStemFormat_None;
  AAX_ASSERT((AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) ==
             (AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat));
  if (hybridIn && hybridOut) {
    result = properties.AddProperty(kPropertyHybridInputStemFormat,
                                    static_cast<int32_t>(setupInfo.mHybridInputStemFormat));
    result = properties.AddProperty(kPropertyHybridOutputStemFormat,
                                    static_cast<int32_t>(setupInfo.mHybridOutputStemFormat));
  }
  if (setupInfo.mWantsSideChainInput) result = properties.AddProperty(kPropertySideChainInput, 1);
  result = properties.AddProperty(kPropertyLatency, setupInfo.mLatency);
  result = properties.AddProperty(kPropertyInputStemFormat,
                                  static_cast<int32_t>(setupInfo.mInputStemFormat));
  result = properties.AddProperty(kPropertyOutputStemFormat,
                                  static_cast<int32_t>(setupInfo.mOutputStemFormat));
  result = properties.AddProperty(kPropertyProperty60, setupInfo.mProperty60Value ? 1 : 0);
  result = properties.AddProperty(kPropertyProperty300, 1);
  if (setupInfo.mWantsTransport) result = properties.AddProperty(kPropertyTransport, 1);
  result = properties.AddProperty(kPropertyManufacturerId, setupInfo.mManufacturerId);
  result = properties.AddProperty(kPropertyProductId, setupInfo.mProductId);
  result = properties.AddProperty(kPropertyFirstPluginId, setupInfo.mFirstPluginId);
  if (setupInfo.mSecondPluginId != kAAXNoPluginId) {
    result = properties.AddProperty(kPropertySecondPluginId, setupInfo.mSecondPluginId);
  }
  if (!setupInfo.mKeepsProperty304) result = properties.AddProperty(kPropertyProperty304, 0);
}

}  // namespace

AAX_Result AAX_CIPluginParameters::DescribeComponent(AAX_IEffectDescriptor& descriptor,
                                                     const AAX_SIPluginComponentSetup& setup) {
  AAX_CheckedResult result;
  AAX_IComponentDescriptor* component = descriptor.CreateComponentDescriptor();
  if (!component) result = AAX_ERROR_NULL_OBJECT;
  DeclareMidiFields(*component, setup, result);
  DeclareAudioFields(*component, setup, result);
  AAX_IPropertyMap* properties = component->CreatePropertyMap();
  if (!properties) result = AAX_ERROR_NULL_OBJECT;
  AddProperties(*properties, setup, result);
  result = component->RegisterNativeProcessProc(
      reinterpret_cast<void*>(&AAX_CIPluginParameters::ProcessProcedure), properties, nullptr,
      nullptr, nullptr);
  result = descriptor.AddComponent(component);
  return AAX_SUCCESS;
}

void AAX_CIPluginParameters::ProcessProcedure(void* const*, void* const*) noexcept {
  // Rendering comes with the effect-parameters object; until then no context is rendered.
}

}  // namespace plugfw
