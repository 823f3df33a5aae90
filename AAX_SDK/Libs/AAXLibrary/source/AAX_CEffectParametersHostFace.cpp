/*
 * Passes calls from the host on to an effect object and hands back what that object answers,
 * adding no state, argument checks or conversions. Calls take one of two routes: the root
 * operations go to the controlling interface of mObject, and the rest go to mEffect. Apart from
 * AddRef and Release, each forwarded call sits in a lambda that AAX_GuardHostEntry runs under a
 * label made of the interface and method name. Arguments pass through unchanged, so output
 * pointers are written by the effect itself. EffectBehind gives a way to reach the effect without
 * going through the guard.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_CEffectParametersHostFace.h"

#include "AAX_SDK/Interfaces/AAX_HostBoundary.h"

using Face = AAX_CEffectParametersHostFace;

// Lets a caller work with the effect directly when the pointer it was given is really this
// wrapper. The result is a plain pointer with no reference added, so it is good only as long as
// the object lives. Calls made through it bypass the guard, so an exception from the effect
// reaches the caller.
AAX_IACFEffectParameters* Face::EffectBehind(AAX_IACFEffectParameters* face) {
  // The cast answers null both for a null face and for a face of some other class. In either case
  // the argument comes back as it was, so null in gives null out.
  auto* hostFace = dynamic_cast<Face*>(face);
  return hostFace ? &hostFace->mEffect : face;
}

// Asks the controlling interface rather than mEffect, because COM identity requires that a query
// through one face of an object gives the same answers as a query through another.
AAX_Result Face::QueryInterface(const ACFGuid& iid, void** out) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::QueryInterface",
                            [&] { return mObject.ControllingUnknown()->QueryInterface(iid, out); });
}

// Returns a count, not a result code, so it stays outside the guard. The face keeps no count of
// its own: a reference taken here is held on the whole object.
uint32_t Face::AddRef() { return mObject.ControllingUnknown()->AddRef(); }

// This may drop the last reference, and the object can then be gone when the call returns. Nothing
// of this face may be read after it, so the forwarded call has to stay the last step.
uint32_t Face::Release() { return mObject.ControllingUnknown()->Release(); }

// The controller pointer is handed on without a reference being taken here; keeping it alive is a
// matter between host and effect. The label is a literal separate from the call beneath it, so a
// renamed or copied method needs both changed together.
AAX_Result Face::Initialize(IACFUnknown* hostController) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::Initialize",
                            [&] { return mEffect.Initialize(hostController); });
}

// The face does not record that this ran. A later call is still forwarded, and the effect decides
// how to answer it.
AAX_Result Face::Uninitialize() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::Uninitialize", [&] { return mEffect.Uninitialize(); });
}

// The type, pointer and size travel together and are not examined here, so a null pointer or a
// zero size reaches the effect as given.
AAX_Result Face::OnHostNotification(int32_t type, void* data, uint32_t size) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::OnHostNotification",
                            [&] { return mEffect.OnHostNotification(type, data, size); });
}

AAX_Result Face::GetParameterCount(int32_t* count) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterCount",
                            [&] { return mEffect.GetParameterCount(count); });
}

// The effect writes the text through the host's own string object. That is a call back into host
// code, and it takes place inside the guard.
AAX_Result Face::GetBypassParameterId(AAX_IString* identifier) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetBypassParameterId",
                            [&] { return mEffect.GetBypassParameterId(identifier); });
}

// An unknown or null id is not filtered out here. The effect's result code is the only sign the
// host gets of it.
AAX_Result Face::IsParameterAutomatable(const char* id, bool* automatable) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::IsParameterAutomatable",
                            [&] { return mEffect.IsParameterAutomatable(id, automatable); });
}

AAX_Result Face::GetParameterStepCount(const char* id, int32_t* steps) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterStepCount",
                            [&] { return mEffect.GetParameterStepCount(id, steps); });
}

AAX_Result Face::GetParameterName(const char* id, AAX_IString* name) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterName",
                            [&] { return mEffect.GetParameterName(id, name); });
}

// The length limit is passed on as it is, so shortening the name to fit is left to the effect.
AAX_Result Face::GetParameterShortName(const char* id, AAX_IString* name, int32_t length) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterShortName",
                            [&] { return mEffect.GetParameterShortName(id, name, length); });
}

AAX_Result Face::GetParameterDefaultValue(const char* id, double* normalized) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterDefaultValue",
                            [&] { return mEffect.GetParameterDefaultValue(id, normalized); });
}

// The value is not clamped on the way through; one outside the normalized range arrives at the
// effect unchanged.
AAX_Result Face::SetParameterDefaultValue(const char* id, double normalized) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::SetParameterDefaultValue",
                            [&] { return mEffect.SetParameterDefaultValue(id, normalized); });
}

AAX_Result Face::GetParameterType(const char* id, int32_t* type) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterType",
                            [&] { return mEffect.GetParameterType(id, type); });
}

AAX_Result Face::GetParameterOrientation(const char* id, int32_t* orientation) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterOrientation",
                            [&] { return mEffect.GetParameterOrientation(id, orientation); });
}

// The pointer the effect writes goes to the host unwrapped. Later calls the host makes on that
// parameter object therefore do not pass through this face or its guard.
AAX_Result Face::FindParameter(const char* id, AAX_IParameter** parameter) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::FindParameter",
                            [&] { return mEffect.FindParameter(id, parameter); });
}

AAX_Result Face::GetParameterIndex(const char* id, int32_t* index) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterIndex",
                            [&] { return mEffect.GetParameterIndex(id, index); });
}

// The index is not compared with GetParameterCount first, so a negative or too large one has to be
// answered by the effect.
AAX_Result Face::GetParameterIdAt(int32_t index, AAX_IString* id) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterIdAt",
                            [&] { return mEffect.GetParameterIdAt(index, id); });
}

// The selector is forwarded without being interpreted, so new selector values need no change here.
AAX_Result Face::GetParameterValueInfo(const char* id, int32_t selector, int32_t* value) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterValueInfo",
                            [&] { return mEffect.GetParameterValueInfo(id, selector, value); });
}

// The output comes before the input text in this argument list, the reverse of
// ParameterValueToText; keep the order when editing either call.
AAX_Result Face::ParameterTextToValue(const char* id, double* normalized, const AAX_IString* text) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ParameterTextToValue",
                            [&] { return mEffect.ParameterTextToValue(id, normalized, text); });
}

AAX_Result Face::ParameterValueToText(const char* id, double normalized, AAX_IString* text,
                                      int32_t maxChars) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ParameterValueToText",
                            [&] { return mEffect.ParameterValueToText(id, normalized, text, maxChars); });
}

// Unlike ParameterValueToText this takes no value, so the effect has to supply the one to be
// shown.
AAX_Result Face::GetParameterValueText(const char* id, AAX_IString* text, int32_t maxChars) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterValueText",
                            [&] { return mEffect.GetParameterValueText(id, text, maxChars); });
}

AAX_Result Face::GetParameterValue(const char* id, double* normalized) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetParameterValue",
                            [&] { return mEffect.GetParameterValue(id, normalized); });
}

AAX_Result Face::SetParameterValue(const char* id, double normalized) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::SetParameterValue",
                            [&] { return mEffect.SetParameterValue(id, normalized); });
}

// The second argument is a change to be applied, not a target value. The face does not read the
// current value or add to it.
AAX_Result Face::SetParameterValueRelative(const char* id, double delta) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::SetParameterValueRelative",
                            [&] { return mEffect.SetParameterValueRelative(id, delta); });
}

// Begin and end calls are not counted or paired here, so nested or unmatched touches reach the
// effect exactly as the host made them.
AAX_Result Face::BeginParameterTouch(const char* id) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::BeginParameterTouch",
                            [&] { return mEffect.BeginParameterTouch(id); });
}

AAX_Result Face::EndParameterTouch(const char* id) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::EndParameterTouch",
                            [&] { return mEffect.EndParameterTouch(id); });
}

// Reserved slots are forwarded like the named operations, so an effect that gives one a body is
// still reached, and still under the guard.
AAX_Result Face::ReservedSlot28() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot28",
                            [&] { return mEffect.ReservedSlot28(); });
}

// Kept apart from SetParameterValue all the way through: the two call different methods of the
// effect and must not be merged here.
AAX_Result Face::ApplyHostParameterValue(const char* id, double normalized) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ApplyHostParameterValue",
                            [&] { return mEffect.ApplyHostParameterValue(id, normalized); });
}

AAX_Result Face::ApplyHostParameterValueRelative(const char* id, double delta) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ApplyHostParameterValueRelative",
                            [&] { return mEffect.ApplyHostParameterValueRelative(id, delta); });
}

AAX_Result Face::PostDirtyPackets() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::PostDirtyPackets",
                            [&] { return mEffect.PostDirtyPackets(); });
}

// The buffer belongs to the caller and its size is passed beside it; no bytes are touched on this
// side.
AAX_Result Face::FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::FillPrivateField",
                            [&] { return mEffect.FillPrivateField(fieldIndex, data, size); });
}

AAX_Result Face::GetChunkCount(int32_t* count) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetChunkCount",
                            [&] { return mEffect.GetChunkCount(count); });
}

AAX_Result Face::GetChunkIdAt(int32_t index, uint32_t* chunkId) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetChunkIdAt",
                            [&] { return mEffect.GetChunkIdAt(index, chunkId); });
}

// Not const, unlike the chunk count and id queries, which leaves the effect free to build the
// chunk while working out its size.
AAX_Result Face::GetChunkSize(uint32_t chunkId, uint32_t* size) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetChunkSize",
                            [&] { return mEffect.GetChunkSize(chunkId, size); });
}

AAX_Result Face::GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetChunk",
                            [&] { return mEffect.GetChunk(chunkId, chunk); });
}

// The block is const on this path, whereas GetChunk passes a writable one for the effect to fill.
AAX_Result Face::SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::SetChunk",
                            [&] { return mEffect.SetChunk(chunkId, chunk); });
}

// The verdict goes into the bool and the return value reports whether the comparison ran, so the
// host needs both.
AAX_Result Face::CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::CompareChunk",
                            [&] { return mEffect.CompareChunk(chunk, equal); });
}

AAX_Result Face::GetChangeCount(int32_t* count) const {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::GetChangeCount",
                            [&] { return mEffect.GetChangeCount(count); });
}

AAX_Result Face::OnHostIdle() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::OnHostIdle", [&] { return mEffect.OnHostIdle(); });
}

AAX_Result Face::ReservedSlot41() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot41",
                            [&] { return mEffect.ReservedSlot41(); });
}

// The three untyped pointers are neither read nor checked before the effect sees them.
AAX_Result Face::ReservedSlot42(void* first, void* second, void* third, int32_t* out) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot42",
                            [&] { return mEffect.ReservedSlot42(first, second, third, out); });
}

AAX_Result Face::ReservedSlot43() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot43",
                            [&] { return mEffect.ReservedSlot43(); });
}

AAX_Result Face::ReservedSlot44() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot44",
                            [&] { return mEffect.ReservedSlot44(); });
}

AAX_Result Face::ReservedSlot45() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot45",
                            [&] { return mEffect.ReservedSlot45(); });
}

AAX_Result Face::ReservedSlot46() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot46",
                            [&] { return mEffect.ReservedSlot46(); });
}

AAX_Result Face::ReservedSlot47() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot47",
                            [&] { return mEffect.ReservedSlot47(); });
}

AAX_Result Face::ReservedSlot48() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot48",
                            [&] { return mEffect.ReservedSlot48(); });
}

AAX_Result Face::ReservedSlot49() {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::ReservedSlot49",
                            [&] { return mEffect.ReservedSlot49(); });
}

// Neither interface pointer gains a reference here. An effect that keeps one beyond the call has
// to take its own.
AAX_Result Face::OnPageTableRequest(uint32_t tableType, uint32_t pageSize, IACFUnknown* hostObject,
                                    IACFUnknown* pageTable) {
  return AAX_GuardHostEntry("AAX_IACFEffectParameters::OnPageTableRequest", [&] {
    return mEffect.OnPageTableRequest(tableType, pageSize, hostObject, pageTable);
  });
}
