// The framework's effect-parameters layer of an AAX plug-in object. What registration
// needs of it: how one component is described to the host, and the process procedure
// the components register.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "framework/AAX/AAX_SIPluginComponentSetup.h"

namespace plugfw {

class AAX_CIPluginParameters {
 public:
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
  // Size of the 4-byte placeholders of fields with nothing to declare.
  static constexpr uint32_t kPlaceholderSize = 4;

  // Declares the component's context layout, properties and process procedure and adds
  // it to the effect; 0, or a ResultError thrown at the first failing host call.
  static AAX_Result DescribeComponent(AAX_IEffectDescriptor& descriptor,
                                      const AAX_SIPluginComponentSetup& setup);
  // The host's audio call for a batch of instance contexts [first, end).
  static void ProcessProcedure(void* const* first, void* const* end) noexcept;
};

}  // namespace plugfw
