/*
 * Describes an audio component to the host and carries parameter changes from the host's calls to
 * the render call. DescribeComponent declares a fixed field layout and the properties, then
 * registers ProcessProcedure. At run time, changed synchronized parameters are cloned into a
 * numbered list, which is queued before its number goes to the host as a packet. The render call
 * reads a number from its context and takes the lists it covers. Spent lists and values return
 * through two more queues and are deleted at host idle or destruction.
 */
#include "framework/AAX/AAX_CIPluginParameters.h"

#include <cstring>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CString.h"
#include "AAX_SDK/Interfaces/AAX_CheckedResult.h"
#include "framework/IPluginProcessor.h"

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

// Must match the size of AAX_SIPluginPrivateData, which FillPrivateField compares with the size it
// is handed.
constexpr uint32_t kPrivateDataSize = 8;
// The width of the int64_t that PostDirtyPackets sends and ProcessProcedure reads back.
constexpr uint32_t kStateNumberSize = 8;
constexpr int32_t kStateNumberOption = 1;
constexpr uint32_t kTransportChannelMask = 0xFFFF;

using Setup = AAX_SIPluginComponentSetup;
// Named as the assertions print them.
constexpr int32_t kMaxAdditionalMIDINodes = Setup::kMaxAdditionalMIDINodes;
constexpr int32_t kMaxAuxOutputStems = Setup::kMaxAuxOutputStems;

// Declares an unwanted field as a small private block, so that its index is still taken; fields
// are addressed by fixed number.
void DeclarePlaceholder(AAX_IComponentDescriptor& component, uint32_t field,
                        AAX_CheckedResult& result) {
  result = component.DeclarePrivateDataField(field, AAX_CIPluginParameters::kPlaceholderSize, 0);
}

// Each assignment to the checked result throws when the host call failed, so one failing
// declaration ends the whole description.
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
  // Covers every slot, wanted or not. Slots start at field 8 and the private data sits at field
  // 23, so the maximum may not exceed 15: k = 14 gives field 22.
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
  // Gets no placeholder when unwanted: 26 is the highest field index, so its absence opens no gap.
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
  // The two hybrid formats come as a pair: with just one set the assertion trips, and neither
  // property is added.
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

// The property map is filled before registration hands it over, and the component is added last,
// so a throw on the way means it never joins the effect.
AAX_Result AAX_CIPluginParameters::DescribeComponent(AAX_IEffectDescriptor& descriptor,
                                                     const AAX_SIPluginComponentSetup& setup) {
  AAX_CheckedResult result;
  AAX_IComponentDescriptor* component = descriptor.CreateComponentDescriptor();
  // Assigning the error throws, so the null pointer is not dereferenced below.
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

// ---- Effect-parameters layer ----

namespace {

constexpr int32_t kNotificationOffline = 0x41586F66;  // 'AXof'
constexpr int32_t kNotificationOnline = 0x41586F78;   // 'AXox'
// State numbers beyond these count as wrapped around.
constexpr int64_t kWrapLow = -65535;
constexpr int64_t kWrapHigh = 65535;

}  // namespace

AAX_CIPluginParameters::AAX_CIPluginParameters() = default;

AAX_CIPluginParameters::~AAX_CIPluginParameters() {
  FreeRecycledEntries();
  while (StateList* list = mPendingLists.Pop()) FreeList(list);
}

// Deletes a list with the pairs it still owns. CollectSynchronizedValues nulls the entries it
// moves out, and skipping them here keeps a value from being deleted twice.
void AAX_CIPluginParameters::FreeList(StateList* list) {
  for (ValuePair* pair : list->pairs) {
    if (!pair) continue;
    delete pair->value;
    delete pair;
  }
  delete list;
}

// Registers an identifier for the render path; ApplyHostParameterValue records a change just for
// identifiers in this set. Assertions require an automatable parameter and a set no larger than
// the queue size.
void AAX_CIPluginParameters::AddSynchronizedParameter(const AAX_IParameter& inParameter) {
  AAX_ASSERT(inParameter.Automatable());
  mSynchronizedParameters.insert(inParameter.GetIdentifier());
  AAX_ASSERT(kSynchronizedParameterQueueSize >= mSynchronizedParameters.size());
}

// A switch between offline and online sets the mode first and resets second, so the reset already
// sees the new mode. The base gets the notification in either case.
AAX_Result AAX_CIPluginParameters::OnHostNotification(int32_t type, void* data, uint32_t size) {
  IPluginProcessor* processor = Processor();
  if (processor && (type == kNotificationOffline || type == kNotificationOnline)) {
    processor->SetRenderingOffline(type == kNotificationOffline);
    processor->OnReset();
  }
  return AAX_CEffectParameters::OnHostNotification(type, data, size);
}

// Marks the parameter as changed once the base has accepted the value. Only the pointer is kept:
// PostDirtyPackets clones the value later, so the list carries what the parameter holds at that
// moment.
AAX_Result AAX_CIPluginParameters::ApplyHostParameterValue(const char* id, double normalized) {
  const AAX_Result result = AAX_CEffectParameters::ApplyHostParameterValue(id, normalized);
  if (result != AAX_SUCCESS) return result;
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (parameter && mSynchronizedParameters.count(id) != 0) mChangedParameters.insert(parameter);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPluginParameters::PostDirtyPackets() {
  const AAX_Result posted = AAX_CEffectParameters::PostDirtyPackets();
  if (posted != AAX_SUCCESS) return posted;
  // A number is used up even when nothing changed: with the counter at 7, the list and the packet
  // carry 7 and the next post 8.
  const int64_t stateNumber = mStateCounter++;
  StateList* list = nullptr;
  for (AAX_IParameter* parameter : mChangedParameters) {
    if (!list) list = new StateList{stateNumber, {}};
    AAX_IParameterValue* value = parameter->CloneValue();
    list->pairs.push_back(new ValuePair{value->GetIdentifier(), value});
  }
  mChangedParameters.clear();
  // The list is queued before its number is sent, so that a render call which sees the number can
  // find the list. After a failed push the list still belongs here and is freed.
  if (list) {
    const auto pushResult = mPendingLists.Push(list);
    AAX_ASSERT(AAX_IContainer::eStatus_Success == pushResult);
    if (pushResult != AAX_IContainer::eStatus_Success) FreeList(list);
  }
  if (!HostController()) return AAX_ERROR_NULL_OBJECT;
  return HostController()->SendDataPacket(kFieldStateNumber, &stateNumber, sizeof stateNumber);
}

// Writes this object's address into the private field, from which ProcessProcedure gets the
// instance back. A bare pointer is stored, so the object must outlive the host's use of the
// context.
AAX_Result AAX_CIPluginParameters::FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) {
  if (fieldIndex != kFieldPrivateData) {
    return AAX_CEffectParameters::FillPrivateField(fieldIndex, data, size);
  }
  if (!data) return AAX_ERROR_NULL_ARGUMENT;
  std::memset(data, 0, size);
  const uint32_t iDataSize = size;
  AAX_ASSERT(iDataSize == sizeof(AAX_SIPluginPrivateData));
  if (iDataSize != sizeof(AAX_SIPluginPrivateData)) return AAX_ERROR_INVALID_ARGUMENT;
  AAX_SIPluginPrivateData privateData{this};
  std::memcpy(data, &privateData, sizeof privateData);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPluginParameters::OnHostIdle() {
  FreeRecycledEntries();
  return AAX_CEffectParameters::OnHostIdle();
}

// Deletes what render calls have handed back. Running from idle and the destructor, it keeps
// deletion out of the collecting and releasing steps.
void AAX_CIPluginParameters::FreeRecycledEntries() {
  while (StateList* list = mListsToRecycle.Pop()) FreeList(list);
  while (ValuePair* pair = mValuesToFree.Pop()) {
    delete pair->value;
    delete pair;
  }
}

void AAX_CIPluginParameters::RenderContext(void* const*, const ValuePair* const*, int32_t) {}

// Moves the values of pending lists up to the given state number into mRenderValues and returns
// how many slots are filled. With lists 5, 7 and 8 pending and state number 7, it takes 5 and 7
// and leaves 8 queued.
int32_t AAX_CIPluginParameters::CollectSynchronizedValues(int64_t stateNumber) {
  int32_t count = 0;
  while (StateList* numberedStateList = mPendingLists.Peek()) {
    const int64_t listNumber = numberedStateList->stateNumber;
    // A far negative state number against a far positive list number means the list is older, not
    // newer. State -70000 takes list 70000; state 10 leaves it waiting.
    const bool wrapped = stateNumber < kWrapLow && listNumber > kWrapHigh;
    if (listNumber > stateNumber && !wrapped) break;
    StateList* poppedPair = mPendingLists.Pop();
    AAX_ASSERT(poppedPair == numberedStateList);
    if (!poppedPair) break;
    // A list that does not fit whole is reported once, each value left out once more.
    const int64_t sCap = kMaxValuesPerRender;
    const auto& inOther = poppedPair->pairs;
    int64_t mSize = count;
    AAX_ASSERT(sCap >= mSize + (int64_t)inOther.size());
    for (ValuePair*& pair : poppedPair->pairs) {
      if (!pair) continue;
      mSize = count;
      // With two slots left, a list of three pairs gives up two; the third stays in its list and
      // is deleted with it.
      if (!(sCap > mSize)) {
        AAX_ASSERT(sCap > mSize);
        continue;
      }
      mRenderValues[count++] = pair;
      // Ownership moves to the render slot; the null keeps FreeList from deleting a value still
      // being read.
      pair = nullptr;
    }
    const auto pushResult = mListsToRecycle.Push(poppedPair);
    AAX_ASSERT(AAX_IContainer::eStatus_Success == pushResult);
  }
  return count;
}

// Must run after RenderContext: once queued here, the values may be deleted at the next idle call.
void AAX_CIPluginParameters::ReleaseCollectedValues(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const auto pushResult = mValuesToFree.Push(const_cast<ValuePair*>(mRenderValues[i]));
    AAX_ASSERT(AAX_IContainer::eStatus_Success == pushResult);
    mRenderValues[i] = nullptr;
  }
}

// Each batch entry is one instance's array of field pointers. An entry without a context or an
// effect pointer is passed over, and the rest of the batch still runs.
void AAX_CIPluginParameters::ProcessProcedure(void* const* first, void* const* end) noexcept {
  for (void* const* instance = first; instance && instance != end; ++instance) {
    void* const* context = static_cast<void* const*>(*instance);
    if (!context) continue;
    const auto* privateData = FieldOf<const AAX_SIPluginPrivateData>(context, kFieldPrivateData);
    if (!privateData || !privateData->effect) continue;
    AAX_CIPluginParameters& effect = *privateData->effect;
    const int64_t* stateField = FieldOf<const int64_t>(context, kFieldStateNumber);
    const int32_t count = stateField ? effect.CollectSynchronizedValues(*stateField) : 0;
    try {
      effect.RenderContext(context, effect.CollectedValues(), count);
    } catch (...) {
      // Nothing crosses the host's audio call: a block that raised is lost, the next renders.
    }
    // Runs after a caught exception too, so the collected values still go back for deletion.
    effect.ReleaseCollectedValues(count);
  }
}

}  // namespace plugfw
