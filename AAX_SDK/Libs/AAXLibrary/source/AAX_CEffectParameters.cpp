/*
 * Keeps an effect's parameters and answers the host's calls on them by identifier.
 * AAX_CParameterSet owns the parameter objects; AAX_CEffectParameters adds the host proxies, the
 * packet dispatcher and the chunk parser. Initialize connects these before SetUpEffect runs, and
 * Uninitialize takes them apart in the opposite direction, parameters first. Values set by the
 * host go to the parameter and mark its packets dirty until PostDirtyPackets is called. Saving,
 * loading and comparing state share one parser and one rule for choosing a parameter's stored
 * type, so those three must change together.
 */
#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"

#include <cmath>
#include <cstring>
#include <new>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VAutomationDelegate.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VController.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPageTable.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VTransport.h"

namespace {

constexpr const char* kSourceName = "AAX_CEffectParameters";
// These are fixed numbers handed to the assertion report as its line; they do not follow edits to
// this source.
constexpr int32_t kLineChunkedCount = 128;
constexpr int32_t kLineCompareParameter = 667;
constexpr int32_t kLineBuildParameter = 815;
constexpr size_t kShortNameBuffer = 256;
constexpr int32_t kNameFieldLength = 32;

void ReportAssertion(int32_t line, const char* note) {
  AAXHostServices::ReportAssert(kSourceName, line, note, 1);
}

// A null text counts as an empty one, so null and "" are the same here.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The first of the longest newline-separated candidates of at most `length` bytes.
bool ChooseShortName(const char* text, int32_t length, std::string& chosen) {
  char buffer[kShortNameBuffer] = {};
  // Copies at most 255 bytes; the zeroed last byte keeps the text terminated. Candidates beyond
  // that are not considered.
  std::strncpy(buffer, text, kShortNameBuffer - 1);
  if (buffer[0] == 0) return false;
  // With "Frequency\nFreq\nFrq" and a length of 4, the first candidate is too long, "Freq" fits,
  // and "Frq" is not longer, so "Freq" is chosen.
  size_t best = 0;
  const char* start = buffer;
  while (*start) {
    const char* end = std::strchr(start, '\n');
    const size_t candidate = end ? static_cast<size_t>(end - start) : std::strlen(start);
    if (candidate > best && static_cast<int64_t>(candidate) <= length) {
      best = candidate;
      chosen.assign(start, candidate);
    }
    if (!end) break;
    start = end + 1;
  }
  if (best > 0) return true;
  // No candidate fitted, so the text is cut to the length: the same names with a length of 2 give
  // "Fr". A length of zero or less gives an empty name.
  if (length <= 0) {
    chosen.clear();
  } else {
    chosen.assign(text, std::min(std::strlen(text), static_cast<size_t>(length)));
  }
  return true;
}

// A parameter's value read through its typed getters, in the order the chunk relies on:
// the first getter that succeeds decides the kind.
struct ProbedValue {
  // Tells which of the fields below holds the value; kNone means that no getter succeeded.
  enum Kind { kNone, kFloat, kInt32, kBool, kDouble, kText } kind = kNone;
  float floatValue = 0.0f;
  int32_t intValue = 0;
  bool boolValue = false;
  double doubleValue = 0.0;
  AAX_CString text;
};

// BuildControlsStateChunk, SetChunk and CompareChunk all pick the stored type through this order.
// Moving the integer getter ahead of the float one would make a parameter that answers both look
// for an Int32 where earlier chunks hold a double, and its value would not be restored.
ProbedValue Probe(const AAX_IParameter& parameter) {
  ProbedValue probed;
  if (parameter.GetValueAsFloat(&probed.floatValue)) {
    probed.kind = ProbedValue::kFloat;
  } else if (parameter.GetValueAsInt32(&probed.intValue)) {
    probed.kind = ProbedValue::kInt32;
  } else if (parameter.GetValueAsBool(&probed.boolValue)) {
    probed.kind = ProbedValue::kBool;
  } else if (parameter.GetValueAsDouble(&probed.doubleValue)) {
    probed.kind = ProbedValue::kDouble;
  } else if (parameter.GetValueAsText(&probed.text)) {
    probed.kind = ProbedValue::kText;
  }
  return probed;
}

}  // namespace

// ---- AAX_CParameterSet ----

AAX_CParameterSet::~AAX_CParameterSet() { RemoveAllParameters(); }

// The set takes ownership of what it stores and deletes it on removal. A null parameter, or one
// whose identifier is already present, is not stored, so the caller still owns it. A null
// identifier is filed as "".
void AAX_CParameterSet::AddParameter(AAX_IParameter* parameter) {
  if (!parameter) return;
  const char* identifier = parameter->GetIdentifier();
  if (mIndex.count(identifier ? identifier : "") != 0) return;
  parameter->SetAutomationDelegate(mAutomationDelegate);
  // The vector keeps the order that indices refer to and the map serves lookups by identifier;
  // both must be changed together.
  mParameters.push_back(parameter);
  mIndex[identifier ? identifier : ""] = parameter;
}

AAX_IParameter* AAX_CParameterSet::FindParameter(const char* identifier) {
  if (!identifier) return nullptr;
  const auto found = mIndex.find(identifier);
  return found == mIndex.end() ? nullptr : found->second;
}

const AAX_IParameter* AAX_CParameterSet::FindParameter(const char* identifier) const {
  if (!identifier) return nullptr;
  const auto found = mIndex.find(identifier);
  return found == mIndex.end() ? nullptr : found->second;
}

// Walks the vector because the map holds no positions. A null or unknown identifier gives -1.
int32_t AAX_CParameterSet::IndexOf(const char* identifier) const {
  if (!identifier) return -1;
  for (size_t i = 0; i < mParameters.size(); ++i) {
    if (mParameters[i] && SameText(mParameters[i]->GetIdentifier(), identifier)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void AAX_CParameterSet::RemoveParameter(const char* identifier) {
  const int32_t index = IndexOf(identifier);
  if (index < 0) return;
  AAX_IParameter* parameter = mParameters[static_cast<size_t>(index)];
  mParameters.erase(mParameters.begin() + index);
  mIndex.erase(identifier);
  // Deleted last because identifier may point into the parameter's own text, as it does when
  // RemoveParameterObject calls this; the map still needs it one line earlier.
  delete parameter;
}

void AAX_CParameterSet::RemoveParameterObject(AAX_IParameter* parameter) {
  if (parameter) RemoveParameter(parameter->GetIdentifier());
}

// Leaves both containers empty, so a second call, such as the destructor's after Uninitialize,
// deletes nothing twice.
void AAX_CParameterSet::RemoveAllParameters() {
  for (AAX_IParameter* parameter : mParameters) delete parameter;
  mParameters.clear();
  mIndex.clear();
}

// Names need not be unique; the first match in insertion order is returned.
AAX_IParameter* AAX_CParameterSet::FindParameterByName(const char* name) {
  for (AAX_IParameter* parameter : mParameters) {
    if (parameter && SameText(parameter->GetName().Get(), name)) return parameter;
  }
  return nullptr;
}

AAX_IParameter* AAX_CParameterSet::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return mParameters[static_cast<size_t>(index)];
}

// ---- AAX_CEffectParameters ----

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters() {
  // Parameters go before the proxies because they were given the automation delegate that
  // DeleteProxies destroys.
  mParameterManager.RemoveAllParameters();
  DeleteProxies();
}

// Setting each pointer to null makes a repeated call harmless, as when the destructor runs after
// Uninitialize.
void AAX_CEffectParameters::DeleteProxies() {
  delete mController;
  mController = nullptr;
  delete mAutomation;
  mAutomation = nullptr;
  delete mTransport;
  mTransport = nullptr;
}

// Must succeed before the host proxies can be used. If the controller cannot be built, nothing
// further is created and the thrown code is returned, with values of 0 or above replaced because
// they would read as success.
AAX_Result AAX_CEffectParameters::Initialize(IACFUnknown* hostController) {
  try {
    mController = new AAX_VController(hostController);
  } catch (int32_t refusal) {
    return refusal < 0 ? refusal : AAX_ERROR_NULL_OBJECT;
  } catch (...) {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  mAutomation = new AAX_VAutomationDelegate(hostController);
  mTransport = new AAX_VTransport(hostController);
  // The delegate and the dispatcher are connected before SetUpEffect, since AddParameter hands the
  // delegate to a parameter at the moment it is added.
  mParameterManager.SetAutomationDelegate(mAutomation);
  mPacketDispatcher.Connect(mController, &mPacketOwner);
  const AAX_Result setUp = SetUpEffect();
  if (setUp != AAX_SUCCESS) return setUp;
  AAX_CString bypassId;
  GetBypassParameterId(&bypassId);
  // Filtering the bypass parameter keeps it out of the controls chunk. This has to follow
  // SetUpEffect, because the identifier is found only once the parameter has been added.
  AddFilteredParameter(bypassId.Get());
  int32_t count = 0;
  GetParameterCount(&count);
  if (count > 0) {
    // Ten parameters, with the bypass as the one filtered, leave 9 chunked. A negative result is
    // reported but does not fail the initialization.
    mNumChunkedParameters = count - static_cast<int32_t>(mFilteredParameters.size());
    if (mNumChunkedParameters < 0) ReportAssertion(kLineChunkedCount, "mNumChunkedParameters >= 0");
  }
  return AAX_SUCCESS;
}

// Parameters are deleted and the dispatcher and parameter set are disconnected before the proxies
// go, so none of them is left with a pointer to a deleted proxy.
AAX_Result AAX_CEffectParameters::Uninitialize() {
  mParameterManager.RemoveAllParameters();
  mPacketDispatcher.Connect(nullptr, &mPacketOwner);
  mParameterManager.SetAutomationDelegate(nullptr);
  DeleteProxies();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::OnHostNotification(int32_t type, void* data, uint32_t) {
  if (type != kNotificationPreview || !data) return AAX_SUCCESS;
  if (AAX_IParameter* preview = mParameterManager.FindParameter(kPreviewIdentifier)) {
    // The data is read as a 32-bit integer, and anything but 0 switches the preview parameter on.
    // Effects without such a parameter ignore the notification.
    preview->SetValueFromBool(*static_cast<const int32_t*>(data) != 0);
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterCount(int32_t* count) const {
  if (count) *count = mParameterManager.Count();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetBypassParameterId(AAX_IString* identifier) const {
  if (!identifier) return AAX_SUCCESS;
  // An empty identifier tells the caller that the effect has no bypass parameter.
  identifier->Set(mParameterManager.FindParameter(kBypassIdentifier) ? kBypassIdentifier : "");
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::IsParameterAutomatable(const char* id, bool* automatable) const {
  // Written before the lookup, so an unknown identifier also leaves the caller with false.
  if (automatable) *automatable = false;
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (automatable) *automatable = parameter->Automatable();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterStepCount(const char* id, int32_t* steps) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  const uint32_t count = parameter->GetStepCount();
  // The parameter counts steps unsigned while the host receives a signed number. A count above the
  // signed maximum is refused and *steps stays as it was.
  if (count > 2147483647u) return AAX_ERROR_SIGNED_INT_OVERFLOW;
  if (steps) *steps = static_cast<int32_t>(count);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(const char* id, AAX_IString* name) const {
  if (!name) return AAX_SUCCESS;
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  // An unknown identifier gives an empty name and success here, unlike the value and type queries,
  // which return an error.
  name->Set(parameter ? parameter->GetName().Get() : "");
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterShortName(const char* id, AAX_IString* name,
                                                        int32_t length) const {
  if (!name) return AAX_ERROR_INVALID_STRING_CONVERSION;
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) {
    name->Set("");
    return AAX_SUCCESS;
  }
  std::string chosen;
  // When the parameter's short name is empty, nothing is chosen and the caller's string keeps its
  // contents.
  if (ChooseShortName(parameter->GetShortName(length).Get(), length, chosen)) name->Set(chosen.c_str());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultValue(const char* id, double* normalized) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (normalized) *normalized = parameter->GetNormalizedDefaultValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterDefaultValue(const char* id, double normalized) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedDefaultValue(normalized);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(const char* id, int32_t* type) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (type) *type = parameter->GetType();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterOrientation(const char* id, int32_t* orientation) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (orientation) *orientation = parameter->GetOrientation();
  return AAX_SUCCESS;
}

// *parameter is set to null when the lookup fails, so the caller never keeps a stale pointer. The
// object still belongs to the parameter set.
AAX_Result AAX_CEffectParameters::FindParameter(const char* id, AAX_IParameter** parameter) {
  AAX_IParameter* found = mParameterManager.FindParameter(id);
  if (parameter) *parameter = found;
  return found ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(const char* id, int32_t* index) const {
  const int32_t position = mParameterManager.IndexOf(id);
  if (index) *index = position;
  return position < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

// An index outside the set clears the identifier as well as returning the error.
AAX_Result AAX_CEffectParameters::GetParameterIdAt(int32_t index, AAX_IString* id) const {
  const AAX_IParameter* parameter = mParameterManager.At(index);
  if (id) id->Set(parameter ? parameter->GetIdentifier() : "");
  return parameter ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterValueInfo(const char*, int32_t, int32_t* value) const {
  if (value) *value = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::ParameterTextToValue(const char* id, double* normalized,
                                                       const AAX_IString* text) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  double value = 0.0;
  if (!text || !parameter->TextToNormalized(AAX_CString(text->Get()), &value)) {
    return AAX_ERROR_INVALID_STRING_CONVERSION;
  }
  // Reached only after a successful conversion, so a text that cannot be read leaves the caller's
  // number untouched.
  if (normalized) *normalized = value;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ParameterValueToText(const char* id, double normalized,
                                                       AAX_IString* text, int32_t maxChars) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  AAX_CString converted;
  if (!parameter->NormalizedToTextOfLength(normalized, maxChars, converted)) {
    return AAX_ERROR_INVALID_STRING_CONVERSION;
  }
  if (text) text->Set(converted.Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueText(const char* id, AAX_IString* text,
                                                        int32_t maxChars) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  AAX_CString converted;
  parameter->GetValueTextOfLength(maxChars, converted);
  if (text) text->Set(converted.Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValue(const char* id, double* normalized) const {
  const AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (normalized) *normalized = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

// Goes through the parameter's own setter. Marking packets dirty and counting the change happen in
// ApplyHostParameterValue, not here.
AAX_Result AAX_CEffectParameters::SetParameterValue(const char* id, double normalized) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalized);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterValueRelative(const char* id, double delta) {
  double value = 0.0;
  const AAX_Result read = GetParameterValue(id, &value);
  if (read != AAX_SUCCESS) return read;
  // Keeps the sum within 0 to 1: a value of 0.9 with a delta of 0.3 sets 1.0. A sum that is not a
  // number becomes 0.
  return SetParameterValue(id, std::min(1.0, std::max(0.0, value + delta)));
}

AAX_Result AAX_CEffectParameters::BeginParameterTouch(const char* id) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->BeginTouch();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::EndParameterTouch(const char* id) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->EndTouch();
  return AAX_SUCCESS;
}

// Stores a value coming from the host and marks the packets that depend on it. The result is the
// dispatcher's, so an error here does not mean that the value was left unapplied.
AAX_Result AAX_CEffectParameters::ApplyHostParameterValue(const char* id, double normalized) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  const double previous = parameter->GetNormalizedValue();
  parameter->ApplyHostValue(normalized);
  const AAX_Result result = mPacketDispatcher.SetDirty(id, true);
  const double current = parameter->GetNormalizedValue();
  // Compares what the parameter reports before and after, so a value that it adjusts back to the
  // old one is not counted. A NaN on either side counts as a change.
  if (current != previous || std::isnan(current) || std::isnan(previous)) ++mChangeCounter;
  return result;
}

AAX_Result AAX_CEffectParameters::ApplyHostParameterValueRelative(const char* id, double delta) {
  double value = 0.0;
  const AAX_Result read = GetParameterValue(id, &value);
  if (read != AAX_SUCCESS) return read;
  return ApplyHostParameterValue(id, std::min(1.0, std::max(0.0, value + delta)));
}

AAX_Result AAX_CEffectParameters::PostDirtyPackets() { return mPacketDispatcher.PostDirty(); }

AAX_Result AAX_CEffectParameters::FillPrivateField(uint32_t, void* data, uint32_t size) {
  // The whole field is zeroed, so private data starts out with known contents.
  if (data && size > 0) std::memset(data, 0, size);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkCount(int32_t* count) const {
  if (count) *count = 1;
  return AAX_SUCCESS;
}

// The controls chunk is the sole chunk and sits at index 0; other indices give an error and an
// identifier of 0.
AAX_Result AAX_CEffectParameters::GetChunkIdAt(int32_t index, uint32_t* chunkId) const {
  if (index != 0) {
    if (chunkId) *chunkId = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  if (chunkId) *chunkId = kControlsChunkId;
  return AAX_SUCCESS;
}

// Builds the chunk from the current values just to measure it, and remembers the size for the
// GetChunk call that should follow.
AAX_Result AAX_CEffectParameters::GetChunkSize(uint32_t chunkId, uint32_t* size) {
  if (chunkId != kControlsChunkId) {
    if (size) *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  BuildControlsStateChunk();
  mLastChunkSize = mChunkParser.GetChunkDataSize();
  if (mLastChunkSize < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  if (size) *size = static_cast<uint32_t>(mLastChunkSize);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) {
  if (chunkId != kControlsChunkId) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  BuildControlsStateChunk();
  const int32_t size = mChunkParser.GetChunkDataSize();
  // The caller's buffer was sized by the last GetChunkSize, so a different size now is refused
  // before anything is written. A text parameter going from "abc" to "abcd" in between grows the
  // chunk by 4 bytes and is caught here.
  if (size != mLastChunkSize || mLastChunkSize == 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  chunk->fVersion = mChunkParser.ChunkVersion();
  std::memset(chunk->fName, 0, sizeof chunk->fName);
  // Copies at most 31 bytes, so the last byte of the 32-byte field stays the NUL set by the line
  // above.
  std::strncpy(chunk->fName, kControlsChunkName, kNameFieldLength - 1);
  return mChunkParser.GetChunkData(chunk);
}

// Refills the parser with the unfiltered parameters in index order. SetChunk and CompareChunk look
// them up in the same order, which suits the parser's search from the last hit. A parameter
// without a readable value adds no entry.
void AAX_CEffectParameters::BuildControlsStateChunk() {
  mChunkParser.Clear();
  int32_t count = 0;
  GetParameterCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    const AAX_IParameter* parameter = mParameterManager.At(i);
    if (!parameter) {
      ReportAssertion(kLineBuildParameter, "NULL != parameter");
      continue;
    }
    const char* id = parameter->GetIdentifier();
    if (IsFiltered(id)) continue;
    const ProbedValue value = Probe(*parameter);
    switch (value.kind) {
      // Floats are stored as doubles, which is exact, so narrowing them on the way back gives the
      // same float.
      case ProbedValue::kFloat: mChunkParser.AddDouble(id, static_cast<double>(value.floatValue)); break;
      case ProbedValue::kInt32: mChunkParser.AddInt32(id, value.intValue); break;
      // Bools share the Int32 entry type, stored as 1 or 0; any value but 0 is read as true.
      case ProbedValue::kBool: mChunkParser.AddInt32(id, value.boolValue ? 1 : 0); break;
      case ProbedValue::kDouble: mChunkParser.AddDouble(id, value.doubleValue); break;
      case ProbedValue::kText: mChunkParser.AddString(id, value.text); break;
      case ProbedValue::kNone: break;
    }
  }
}

AAX_Result AAX_CEffectParameters::SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) {
  if (chunkId != kControlsChunkId) return AAX_ERROR_INVALID_CHUNK_ID;
  // The whole chunk is parsed before the first setter runs, so malformed data changes no
  // parameter.
  if (!chunk || !mChunkParser.LoadChunk(chunk)) return AAX_ERROR_MALFORMED_CHUNK;
  int32_t count = 0;
  GetParameterCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    AAX_IParameter* parameter = mParameterManager.At(i);
    if (!parameter) continue;
    const char* id = parameter->GetIdentifier();
    if (IsFiltered(id)) continue;
    double doubleValue = 0.0;
    int32_t intValue = 0;
    AAX_CString text;
    // The parameter's present kind decides which entry type is looked for. An entry that is absent
    // or has another type leaves the parameter at its current value, and loading still succeeds.
    switch (Probe(*parameter).kind) {
      case ProbedValue::kFloat:
        if (mChunkParser.FindDouble(id, &doubleValue)) parameter->SetValueFromFloat(static_cast<float>(doubleValue));
        break;
      case ProbedValue::kInt32:
        if (mChunkParser.FindInt32(id, &intValue)) parameter->SetValueFromInt32(intValue);
        break;
      case ProbedValue::kBool:
        if (mChunkParser.FindInt32(id, &intValue)) parameter->SetValueFromBool(intValue != 0);
        break;
      case ProbedValue::kDouble:
        if (mChunkParser.FindDouble(id, &doubleValue)) parameter->SetValueFromDouble(doubleValue);
        break;
      case ProbedValue::kText:
        if (mChunkParser.FindString(id, &text)) parameter->SetValueFromString(text);
        break;
      case ProbedValue::kNone: break;
    }
  }
  return AAX_SUCCESS;
}

// Reports through *equal whether loading the chunk would change the present state; a difference is
// a success with *equal false. The chunk's entries stay in the parser afterwards.
AAX_Result AAX_CEffectParameters::CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) {
  if (!equal) return AAX_ERROR_NULL_ARGUMENT;
  // A null chunk, or one with another identifier, counts as equal.
  if (!chunk || chunk->fChunkID != kControlsChunkId) {
    *equal = true;
    return AAX_SUCCESS;
  }
  *equal = false;
  if (!mChunkParser.LoadChunk(chunk)) return AAX_ERROR_MALFORMED_CHUNK;
  int32_t count = 0;
  GetParameterCount(&count);
  if (count <= 0) {
    *equal = true;
    return AAX_SUCCESS;
  }
  for (int32_t i = 0; i < count; ++i) {
    const AAX_IParameter* parameter = mParameterManager.At(i);
    if (!parameter) {
      ReportAssertion(kLineCompareParameter, "NULL != parameter");
      continue;
    }
    const char* id = parameter->GetIdentifier();
    if (IsFiltered(id)) continue;
    const ProbedValue value = Probe(*parameter);
    double chunkDouble = 0.0;
    int32_t chunkInt = 0;
    AAX_CString chunkText;
    bool same = true;
    switch (value.kind) {
      case ProbedValue::kFloat:
        // The stored double is narrowed first, so that both sides are compared as floats. A
        // missing entry counts as a difference.
        same = mChunkParser.FindDouble(id, &chunkDouble) && static_cast<float>(chunkDouble) == value.floatValue;
        break;
      case ProbedValue::kInt32: same = mChunkParser.FindInt32(id, &chunkInt) && chunkInt == value.intValue; break;
      case ProbedValue::kBool:
        same = mChunkParser.FindInt32(id, &chunkInt) && (chunkInt != 0) == value.boolValue;
        break;
      case ProbedValue::kDouble:
        // Doubles are compared at float precision, so 0.1 and 0.1 plus 1e-12 count as equal and
        // tiny rounding differences do not mark the state as changed.
        same = mChunkParser.FindDouble(id, &chunkDouble) &&
               static_cast<float>(chunkDouble) == static_cast<float>(value.doubleValue);
        break;
      case ProbedValue::kText:
        same = mChunkParser.FindString(id, &chunkText) && std::strcmp(chunkText.Get(), value.text.Get()) == 0;
        break;
      case ProbedValue::kNone: break;
    }
    // The first difference settles the answer; *equal is still false from above.
    if (!same) return AAX_SUCCESS;
  }
  *equal = true;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChangeCount(int32_t* count) const {
  // Read once, so the value that is tested is also the value handed out even if another thread
  // increments the counter meanwhile. A negative count leaves *count unchanged.
  const int32_t changes = mChangeCounter.load();
  if (count && changes >= 0) *count = changes;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReservedSlot42(void*, void*, void*, int32_t* out) {
  if (out) *out = 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::OnPageTableRequest(uint32_t tableType, uint32_t pageSize,
                                                     IACFUnknown*, IACFUnknown* pageTable) {
  AAX_VPageTable table(pageTable);
  // Without the first version of the page table interface there is nothing to fill, so the request
  // succeeds and DescribePageTable is not called.
  if (!table.HasFirstVersion()) return AAX_SUCCESS;
  return DescribePageTable(tableType, pageSize, &table);
}

AAX_Result AAX_CEffectParameters::DescribePageTable(uint32_t, uint32_t, AAX_IPageTable*) {
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SetUpEffect() { return AAX_SUCCESS; }

void AAX_CEffectParameters::AddFilteredParameter(const char* identifier) {
  if (identifier) mFilteredParameters.insert(identifier);
}

bool AAX_CEffectParameters::IsFiltered(const char* identifier) const {
  // A null identifier is looked up as "", whereas AddFilteredParameter ignores null.
  return mFilteredParameters.count(identifier ? identifier : "") != 0;
}

// Answers false when there is no automation proxy, as after Uninitialize, and also when the query
// itself fails.
bool AAX_CEffectParameters::QueryParameterTouched(const char* identifier) {
  if (!mAutomation) return false;
  bool touched = false;
  return mAutomation->QueryTouchState(identifier, &touched) == AAX_SUCCESS && touched;
}

bool AAX_CEffectParameters::QueryParameterTouchedFor(const char* identifier, int32_t kind) {
  // Kinds 1 to 3 are answered with false without asking the host; all others get the real touch
  // state.
  if (kind >= 1 && kind <= 3) return false;
  return QueryParameterTouched(identifier);
}

AAX_Result AAX_CEffectParameters::ReplaceTaperDelegate(const char* identifier,
                                                       AAX_ITaperDelegateBase& taper, bool keepValue) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(identifier);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetTaperDelegate(taper, keepValue);
  // Without keepValue the packets that depend on the parameter are marked dirty, so that they are
  // generated again. The dispatcher's result is not passed on.
  if (!keepValue) mPacketDispatcher.SetDirty(identifier, true);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReplaceDisplayDelegate(const char* identifier,
                                                         AAX_IDisplayDelegateBase& display) {
  AAX_IParameter* parameter = mParameterManager.FindParameter(identifier);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetDisplayDelegate(display);
  return AAX_SUCCESS;
}

// Spreads 0 to 1 over the full 32-bit range: 0 gives -2147483648, 0.5 gives 0 and 1 gives
// 2147483647. The clamp keeps the cast in range, and adding 0.5 before the floor rounds to the
// nearest integer.
int32_t AAX_CEffectParameters::NormalizedToInt32Range(double normalized) {
  const double clamped = std::min(1.0, std::max(0.0, normalized));
  return static_cast<int32_t>(std::floor(clamped * 4294967295.0 - 2147483648.0 + 0.5));
}

// The inverse mapping: dividing by 4294967295, the distance between the two ends, makes the lowest
// integer exactly 0 and the highest exactly 1.
double AAX_CEffectParameters::Int32RangeToNormalized(int32_t value) {
  return (static_cast<double>(value) + 2147483648.0) / 4294967295.0;
}

AAX_Result AAX_CEffectParameters::PacketOwner::FindParameter(const char* identifier,
                                                             AAX_IParameter** parameter) const {
  const AAX_IParameter* found = mEffect.mParameterManager.FindParameter(identifier);
  // The lookup result is held as const, so the cast is needed to hand out a writable parameter.
  // The pointer is set to null when nothing is found.
  if (parameter) *parameter = const_cast<AAX_IParameter*>(found);
  return found ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}
