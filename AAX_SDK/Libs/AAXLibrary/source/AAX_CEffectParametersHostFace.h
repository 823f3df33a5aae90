// The effect-parameters face the host holds. Every operation runs the effect's own face
// inside the host-boundary guard, so nothing the effect raises, and nothing a host object
// throws through it, leaves the host's call: the call answers a result code instead. The
// three root operations go to the object's controlling interface, as every face's do.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_IACFEffectParameters.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

// Holds two references and nothing else, so it has no state to lock or to keep in step with the
// effect. Both referenced objects must outlive the face, and neither can be swapped after
// construction. An object wrapped this way has two faces of the same interface type: its own, used
// inside the module, and this one, given to the host.
class AAX_CEffectParametersHostFace final : public AAX_IACFEffectParameters_V4 {
 public:
  // The face of the object whose own effect face is given.
  AAX_CEffectParametersHostFace(AAX_IACFEffectParameters_V4& effect, CACFUnknown& object)
      : mEffect(effect), mObject(object) {}
  // The address of this face is the interface pointer the host holds, so a copy would be a second
  // pointer for the same object that the host never received.
  AAX_CEffectParametersHostFace(const AAX_CEffectParametersHostFace&) = delete;
  // Assignment could not work in any case, since reference members cannot be bound again.
  AAX_CEffectParametersHostFace& operator=(const AAX_CEffectParametersHostFace&) = delete;

  // The effect's own face behind a face the host handed over (this module's host face),
  // or that face itself.
  static AAX_IACFEffectParameters* EffectBehind(AAX_IACFEffectParameters* face);

  // The root operations have to agree on one object: a reference gained through a query here is
  // given back through Release on the interface that was returned.
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  AAX_Result Initialize(IACFUnknown* hostController) override;
  AAX_Result Uninitialize() override;
  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  // The const on these queries covers only the face. Its members are references, so the compiler
  // would still accept a call that changes the effect from inside a const method.
  AAX_Result GetParameterCount(int32_t* count) const override;
  AAX_Result GetBypassParameterId(AAX_IString* identifier) const override;
  AAX_Result IsParameterAutomatable(const char* id, bool* automatable) const override;
  AAX_Result GetParameterStepCount(const char* id, int32_t* steps) const override;
  AAX_Result GetParameterName(const char* id, AAX_IString* name) const override;
  AAX_Result GetParameterShortName(const char* id, AAX_IString* name, int32_t length) const override;
  AAX_Result GetParameterDefaultValue(const char* id, double* normalized) const override;
  AAX_Result SetParameterDefaultValue(const char* id, double normalized) override;
  AAX_Result GetParameterType(const char* id, int32_t* type) const override;
  AAX_Result GetParameterOrientation(const char* id, int32_t* orientation) const override;
  // Not const, unlike the lookups by id around it, because it hands out a parameter object that
  // can be modified.
  AAX_Result FindParameter(const char* id, AAX_IParameter** parameter) override;
  AAX_Result GetParameterIndex(const char* id, int32_t* index) const override;
  AAX_Result GetParameterIdAt(int32_t index, AAX_IString* id) const override;
  AAX_Result GetParameterValueInfo(const char* id, int32_t selector, int32_t* value) const override;
  AAX_Result ParameterTextToValue(const char* id, double* normalized, const AAX_IString* text) const override;
  AAX_Result ParameterValueToText(const char* id, double normalized, AAX_IString* text,
                                  int32_t maxChars) const override;
  AAX_Result GetParameterValueText(const char* id, AAX_IString* text, int32_t maxChars) const override;
  AAX_Result GetParameterValue(const char* id, double* normalized) const override;
  AAX_Result SetParameterValue(const char* id, double normalized) override;
  AAX_Result SetParameterValueRelative(const char* id, double delta) override;
  AAX_Result BeginParameterTouch(const char* id) override;
  AAX_Result EndParameterTouch(const char* id) override;
  // Keep the signatures of the reserved slots as they are; override makes the compiler reject one
  // that no longer matches the interface.
  AAX_Result ReservedSlot28() override;
  AAX_Result ApplyHostParameterValue(const char* id, double normalized) override;
  AAX_Result ApplyHostParameterValueRelative(const char* id, double delta) override;
  AAX_Result PostDirtyPackets() override;
  AAX_Result FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) override;
  AAX_Result GetChunkCount(int32_t* count) const override;
  AAX_Result GetChunkIdAt(int32_t index, uint32_t* chunkId) const override;
  AAX_Result GetChunkSize(uint32_t chunkId, uint32_t* size) override;
  AAX_Result GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) override;
  AAX_Result SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) override;
  AAX_Result CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) override;
  AAX_Result GetChangeCount(int32_t* count) const override;
  AAX_Result OnHostIdle() override;
  AAX_Result ReservedSlot41() override;
  AAX_Result ReservedSlot42(void* first, void* second, void* third, int32_t* out) override;
  AAX_Result ReservedSlot43() override;
  AAX_Result ReservedSlot44() override;
  AAX_Result ReservedSlot45() override;
  AAX_Result ReservedSlot46() override;
  AAX_Result ReservedSlot47() override;
  AAX_Result ReservedSlot48() override;
  AAX_Result ReservedSlot49() override;
  AAX_Result OnPageTableRequest(uint32_t tableType, uint32_t pageSize, IACFUnknown* hostObject,
                                IACFUnknown* pageTable) override;

 private:
  // Target of the forwarded parameter, chunk and notification calls. Being a reference, it adds
  // nothing to the object's count.
  AAX_IACFEffectParameters_V4& mEffect;
  // Used only by QueryInterface, AddRef and Release, which look up its controlling interface
  // afresh on each call instead of storing it.
  CACFUnknown& mObject;
};
