// The framework's effect-parameters layer of an AAX plug-in object: how one component is
// described to the host, the private-data field through which the process procedure finds
// the effect, the process procedure itself, and the delivery of synchronized parameter
// values to the audio thread in step with the state numbers the host delivers per block.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CAtomicQueue.h"
#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/AAX_IParameterValue.h"
#include "framework/AAX/AAX_SIPluginComponentSetup.h"

namespace plugfw {

// The 8-byte private data of context field 23.
struct AAX_SIPluginPrivateData {
  class AAX_CIPluginParameters* effect;
};

class AAX_CIPluginParameters : public AAX_CEffectParameters {
 public:
  static constexpr int kSynchronizedParameterQueueSize = 32;
  static constexpr int kMaxValuesPerRender = 128;
  static constexpr int kStateQueueSize = 256;
  static constexpr int kValueQueueSize = 512;

  // One synchronized value: the parameter's identifier and a snapshot of its value.
  struct ValuePair {
    const char* identifier;
    AAX_IParameterValue* value;
  };
  // The values posted under one state number.
  struct StateList {
    int64_t stateNumber;
    std::vector<ValuePair*> pairs;  // delivered pairs are taken out (null)
  };

  AAX_CIPluginParameters();
  ~AAX_CIPluginParameters() override;

  void AddSynchronizedParameter(const AAX_IParameter& parameter);

  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  AAX_Result ApplyHostParameterValue(const char* id, double normalized) override;
  // The base's packets, then the next state number on field 25.
  AAX_Result PostDirtyPackets() override;
  // Field 23 receives this object when it holds 8 bytes; every field is zero-filled
  // within the size the host gives.
  AAX_Result FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) override;
  AAX_Result OnHostIdle() override;

  // One block of one instance; audio thread.
  virtual void RenderContext(void* const* context, const ValuePair* const* values, int32_t count);

  // Takes the lists posted up to the state number into the render's value array (storage
  // made once: nothing is allocated and nothing waits); returns the number of values.
  int32_t CollectSynchronizedValues(int64_t stateNumber);
  // Hands the collected values back to be freed on the host's idle call.
  void ReleaseCollectedValues(int32_t count);
  const ValuePair* const* CollectedValues() const { return mRenderValues; }
  void FreeRecycledEntries();

 protected:
  // The audio side of the plug-in object this face belongs to.
  virtual class IPluginProcessor* Processor() { return nullptr; }

 public:
  int64_t NextStateNumber() const { return mStateCounter; }

  // Context fields of a component: one 8-byte pointer each, field i at offset 8 × i.
  enum ContextField : uint32_t {
    kFieldAudioInput = 0,
    kFieldAudioOutput = 1,
    kFieldBufferLength = 2,
    kFieldSampleRate = 3,
    kFieldInputMidiNode = 4,
    kFieldOutputMidiNode = 5,
    kFieldGlobalMidiNode = 6,
    kFieldTransportNode = 7,
    kFieldFirstAdditionalMidiNode = 8,
    kFieldPrivateData = 23,
    kFieldMeters = 24,
    kFieldStateNumber = 25,
    kFieldSideChainInput = 26,
  };
  enum MidiNodeKind : int32_t {
    kMidiNodeInput = 0,
    kMidiNodeOutput = 1,
    kMidiNodeGlobal = 2,
    kMidiNodeTransport = 3
  };
  // The pointer a render context holds in a field.
  template <typename Field>
  static Field* FieldOf(void* const* context, uint32_t index) {
    return static_cast<Field*>(context[index]);
  }
  // Size of the 4-byte placeholders of fields with nothing to declare.
  static constexpr uint32_t kPlaceholderSize = 4;

  // Declares the component's context layout, properties and process procedure and adds
  // it to the effect; 0, or a ResultError thrown at the first failing host call.
  static AAX_Result DescribeComponent(AAX_IEffectDescriptor& descriptor,
                                      const AAX_SIPluginComponentSetup& setup);
  // The host's audio call for a batch of instance contexts [first, end).
  static void ProcessProcedure(void* const* first, void* const* end) noexcept;

 private:
  static void FreeList(StateList* list);

  std::set<std::string> mSynchronizedParameters;
  int64_t mStateCounter = 0;
  std::set<AAX_IParameter*> mChangedParameters;
  AAX_CAtomicQueue<StateList, kStateQueueSize> mPendingLists;
  AAX_CAtomicQueue<StateList, kStateQueueSize> mListsToRecycle;
  AAX_CAtomicQueue<ValuePair, kValueQueueSize> mValuesToFree;
  const ValuePair* mRenderValues[kMaxValuesPerRender] = {};
};

}  // namespace plugfw
