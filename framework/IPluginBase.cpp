/*
 * Stores the parameters as a run of 8-byte doubles and builds the preset slots, their
 * serialization and the version texts around that. Saving goes through SerializeState and loading
 * through UnserializeState, both virtual, which by default lead to SerializeParams and
 * UnserializeParams. The constructor makes the slots uninitialized; TakeFreePreset hands out the
 * first such slot, and a preset maker fills its state. RestorePreset later applies that state to
 * the live parameters, or, for a slot still uninitialized, captures the live state into it. The
 * hooks that tell the host are empty or neutral here, for API wrappers to override.
 */
#include "framework/IPluginBase.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/Base64.h"
#include "framework/HeapBuffer.h"
#include "framework/IParam.h"
#include "framework/Mutex.h"

namespace plugfw {

namespace {

constexpr int kMaxVersionTextLength = 32;
constexpr int kMaxBuildInfoLength = 256;
constexpr const char* kUserPresetName = "user preset";
constexpr const char* kEmptyPresetName = "Empty";

// Copies at most destSize - 1 bytes, cutting before a split UTF-8 character; the source
// may overlap the destination.
void CopyTruncatedUtf8(char* dest, size_t destSize, const char* source) {
  if (!source) source = "";
  size_t length = std::strlen(source);
  if (length >= destSize) {
    // source[length] is the first byte left out. While it is a continuation byte the cut lies
    // inside a character, so it moves back to the lead byte, which is dropped too. With destSize
    // 256 and a three-byte character at bytes 254 to 256, length goes from 255 to 254.
    length = destSize - 1;
    while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80) --length;
  }
  std::memmove(dest, source, length);
  dest[length] = '\0';
}

// The value as a maker takes it for the parameter: whole numbers for bool, int and enum.
double PresetArgumentValue(const IParam& param, double value) {
  const ParamType type = param.Type();
  const bool integral = type == kTypeBool || type == kTypeInt || type == kTypeEnum;
  // Truncation is toward zero: 2.9 becomes 2 and -2.9 becomes -2. NaN and infinities pass through
  // unchanged.
  if (integral && std::isfinite(value)) return std::trunc(value);
  return value;
}

}  // namespace

bool FormatVersionText(int32_t version, TextBuffer& out) {
  return out.SetFormatted(kMaxVersionTextLength, "v%d.%d.%d", VersionMajor(version),
                          VersionMinor(version), VersionPatch(version));
}

void Preset::SetName(const char* text) { CopyTruncatedUtf8(name, sizeof(name), text); }

IPluginBase::IPluginBase(int nParams, int nPresets) : gfx::IGEditorDelegate(nParams) {
  for (int i = 0; i < nPresets; ++i) {
    Preset* preset = new (std::nothrow) Preset();
    if (!preset) break;
    // A preset the list did not take has no other owner, so it is deleted here. Running out of
    // memory leaves fewer slots than asked for, which is why later code counts with NPresets().
    if (!mPresets.Add(preset)) {
      delete preset;
      break;
    }
  }
}

IPluginBase::~IPluginBase() { mPresets.Empty(true); }

void IPluginBase::NotifyHostParamInfoChanged() {}

bool IPluginBase::SerializeState(StateChunk& chunk) const { return SerializeParams(chunk); }

int IPluginBase::UnserializeState(const StateChunk& chunk, int startPos) {
  return UnserializeParams(chunk, startPos);
}

StateReading IPluginBase::ReadSerializedState(const StateChunk& chunk, int startPos) const {
  return ReadParams(chunk, startPos);
}

bool IPluginBase::SerializeExtraState(StateChunk&) const { return true; }

int IPluginBase::UnserializeExtraState(const StateChunk&, int startPos) { return startPos; }

void IPluginBase::NotifyHostAllParams() {}

void IPluginBase::NotifyHostPresetChanged() {}

bool IPluginBase::TakeValuesToTell(TypedBuffer<double>&) { return false; }

// Ignores the values taken, since TakeValuesToTell takes none by default. A wrapper that overrides
// one of the two needs the other to match.
void IPluginBase::NotifyHostRestoredParams(const TypedBuffer<double>&) { NotifyHostAllParams(); }

bool IPluginBase::SerializeParams(StateChunk& chunk) const {
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    const IParam* param = GetParam(i);
    // A missing parameter still writes 0.0, so that value i stays at offset 8 * i; the reader
    // passes over it.
    const double value = param ? param->Value() : 0.0;
    if (chunk.Put(value) <= 0) return false;
  }
  return true;
}

int IPluginBase::UnserializeParams(const StateChunk& chunk, int startPos) {
  const int count = NParams();
  // Computed in 64 bits so that a large startPos cannot wrap past the size test. With startPos 4
  // and 10 parameters, end is 84, and the chunk must hold at least 84 bytes.
  const long long end = static_cast<long long>(startPos) + 8LL * count;
  if (startPos < 0 || end > chunk.Size()) return -1;
  // Every value is checked before the first one is applied.
  for (int i = 0; i < count; ++i) {
    double value = 0.0;
    chunk.Get(&value, startPos + 8 * i);
    if (!std::isfinite(value)) return -1;
  }
  // Held and taken into effect in one step (the parameter lock).
  MutexLock lock(ParamLock());
  for (int i = 0; i < count; ++i) {
    double value = 0.0;
    chunk.Get(&value, startPos + 8 * i);
    if (IParam* param = GetParam(i)) param->Set(value);
  }
  // Called with the parameter lock still held, so an override must not wait for a thread that
  // needs that lock.
  OnAllParamsReset(kParamChangePreset);
  return static_cast<int>(end);
}

StateReading IPluginBase::ReadParams(const StateChunk& chunk, int startPos) const {
  StateReading reading;
  const int count = NParams();
  const long long end = static_cast<long long>(startPos) + 8LL * count;
  // An untouched reading already means refused: end is -1 and both flags are false.
  if (startPos < 0 || end > chunk.Size()) return reading;
  bool changes = false;
  for (int i = 0; i < count; ++i) {
    double value = 0.0;
    chunk.Get(&value, startPos + 8 * i);
    if (!std::isfinite(value)) return reading;
    const IParam* param = GetParam(i);
    // Compares what the parameter would hold after Constrain, not the raw stored number, so a
    // stored value that is constrained to the current one is no change. The loop goes on after a
    // difference because a later non-finite value must still refuse the whole state.
    if (param && param->Constrain(value) != param->Value()) changes = true;
  }
  reading.end = static_cast<int>(end);
  reading.holdsState = true;
  reading.changes = changes;
  return reading;
}

bool IPluginBase::SerializePresets(StateChunk& chunk) const {
  const int count = NPresets();
  for (int i = 0; i < count; ++i) {
    const Preset* preset = GetPreset(i);
    // A null slot writes nothing, and UnserializePresets skips it in the same way, so both sides
    // must see the same slots in the same order.
    if (!preset) continue;
    if (chunk.PutString(preset->name) <= 0) return false;
    const uint8_t initialized = preset->initialized ? 1 : 0;
    if (chunk.Put(initialized) <= 0) return false;
    // The record is name, one flag byte, then the state for an initialized slot alone. The reader
    // relies on UnserializeState to find where the state ends.
    if (preset->initialized && chunk.PutChunk(preset->state) <= 0) return false;
  }
  return true;
}

int IPluginBase::UnserializePresets(const StateChunk& chunk, int startPos) {
  int pos = startPos;
  TextBuffer scratch;
  const int count = NPresets();
  for (int i = 0; i < count && pos >= 0; ++i) {
    Preset* preset = GetPreset(i);
    if (!preset) continue;
    pos = chunk.GetString(scratch, pos);
    preset->SetName(scratch.Get());
    uint8_t initialized = 0;
    pos = chunk.Get(&initialized, pos);
    if (pos >= 0) preset->initialized = initialized != 0;
    if (!preset->initialized || pos < 0) continue;
    // Decoding goes through the live parameters: each stored preset is applied to the plug-in,
    // then captured back into its slot.
    pos = UnserializeState(chunk, pos);
    // The stored preset is re-encoded by the running plug-in.
    if (pos > 0) StoreCurrentState(*preset);
  }
  // The loop leaves the parameters at the last preset read, so the current one is applied again.
  // This also runs after a failed read, when earlier presets may already have been applied.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

const char* IPluginBase::GetPresetName(int index) const {
  const Preset* preset = GetPreset(index);
  return preset ? preset->name : "";
}

bool IPluginBase::RestorePreset(int index) {
  Preset* preset = GetPreset(index);
  if (!preset) return false;
  bool restored = false;
  if (preset->initialized) {
    restored = UnserializeState(preset->state, 0) > 0;
  } else {
    preset->initialized = true;
    int userPresets = 0;
    for (int i = 0; i < NPresets(); ++i) {
      // Counts names that contain the text anywhere, so with two such slots the new one becomes
      // "user preset 3".
      if (std::strstr(GetPresetName(i), kUserPresetName)) ++userPresets;
    }
    TextBuffer name;
    name.SetFormatted(Preset::kNameSize - 1, "%s %d", kUserPresetName, userPresets + 1);
    preset->SetName(name.Get());
    restored = StoreCurrentState(*preset);
  }
  if (!restored) return false;
  // Set before the two calls below, so that an override reading the current index gets the new
  // one. A failed restore returns earlier and keeps the old index without telling the host.
  mCurrentPresetIdx = index;
  NotifyHostPresetChanged();
  OnStateRestored();
  return true;
}

bool IPluginBase::RestorePresetByName(const char* name) {
  if (!name || !*name) return false;
  for (int i = 0; i < NPresets(); ++i) {
    // With duplicate names the lowest index wins.
    if (std::strcmp(GetPresetName(i), name) == 0) return RestorePreset(i);
  }
  return false;
}

void IPluginBase::ModifyCurrentPreset(const char* name) {
  Preset* preset = GetPreset(mCurrentPresetIdx);
  if (!preset) return;
  StoreCurrentState(*preset);
  if (name && *name) preset->SetName(name);
}

void IPluginBase::MakeDefaultPreset(const char* name, int count) {
  for (int i = 0; i < count; ++i) {
    Preset* preset = TakeFreePreset(name ? name : kEmptyPresetName);
    if (preset) StoreCurrentState(*preset);
  }
}

// Ends because TakeFreePreset marks each slot initialized before returning it, so the next call
// finds one fewer.
void IPluginBase::FillEmptyPresetSlots() {
  while (Preset* preset = TakeFreePreset(kEmptyPresetName)) StoreCurrentState(*preset);
}

bool IPluginBase::MakePreset(const char* name, std::initializer_list<double> values) {
  // Checked before a slot is taken, so a wrong count uses none up.
  if (static_cast<int>(values.size()) != NParams()) return false;
  Preset* preset = TakeFreePreset(name);
  if (!preset) return false;
  int i = 0;
  bool stored = true;
  for (const double value : values) {
    const IParam* param = GetParam(i++);
    // Writes the layout of SerializeParams, which UnserializeParams reads back. After a failed Put
    // the remaining values are skipped and the result stays false.
    stored = stored && preset->state.Put(param ? PresetArgumentValue(*param, value) : value) > 0;
  }
  return stored;
}

bool IPluginBase::MakePresetFromNamedParams(const char* name,
                                            std::initializer_list<PresetParamValue> pairs) {
  return MakePresetFromNamedParams(name, static_cast<int>(pairs.size()), pairs.begin());
}

bool IPluginBase::MakePresetFromNamedParams(const char* name, int nPairs,
                                            const PresetParamValue* pairs) {
  const int count = NParams();
  TypedBuffer<double> values;
  // The value list is built before TakeFreePreset, so failing to allocate leaves the slots as they
  // were.
  if (count > 0 && values.Resize(count) == nullptr) return false;
  for (int i = 0; i < count; ++i) values.Get()[i] = kUnsetPresetValue;
  for (int k = 0; pairs && k < nPairs; ++k) {
    const IParam* param = GetParam(pairs[k].paramIdx);
    if (!param) continue;
    // When an index occurs twice, the later pair wins.
    values.Get()[pairs[k].paramIdx] = PresetArgumentValue(*param, pairs[k].value);
  }
  Preset* preset = TakeFreePreset(name);
  if (!preset) return false;
  bool stored = true;
  for (int i = 0; i < count; ++i) {
    double value = values.Get()[i];
    const IParam* param = GetParam(i);
    // Exact comparison works for entries left over from the fill above, since the marker was
    // copied without arithmetic. The current value is read now, not when the preset is restored.
    if (value == kUnsetPresetValue && param) value = param->Value();
    stored = stored && preset->state.Put(value) > 0;
  }
  return stored;
}

bool IPluginBase::MakePresetFromBlob(const char* name, const char* base64Text, int byteCount) {
  if (byteCount < 0) return false;
  TypedBuffer<uint8_t> bytes;
  if (byteCount > 0 && bytes.Resize(byteCount) == nullptr) return false;
  if (byteCount > 0) {
    std::memset(bytes.Get(), 0, static_cast<size_t>(byteCount));
    Base64Decode(base64Text, bytes.Get(), byteCount);
  }
  Preset* preset = TakeFreePreset(name);
  if (!preset) return false;
  return preset->state.PutBytes(bytes.Get(), byteCount) >= 0;
}

bool IPluginBase::MakePresetFromChunk(const char* name, const StateChunk& chunk) {
  Preset* preset = TakeFreePreset(name);
  if (!preset) return false;
  return preset->state.PutChunk(chunk) >= 0;
}

void IPluginBase::RemoveUnusedPresets() {
  int i = 0;
  // Deleting moves the next slot down to i, so i advances past kept slots alone. With used, free,
  // used, slot 1 is removed and the former slot 2 is examined at 1.
  while (i < NPresets()) {
    Preset* preset = GetPreset(i);
    if (preset && preset->initialized) {
      ++i;
      continue;
    }
    mPresets.Delete(i);
    delete preset;
  }
}

int IPluginBase::GetPluginVersion(bool decimal) const {
  return decimal ? VersionDecimal(mVersion) : mVersion;
}

bool IPluginBase::GetPluginVersionString(TextBuffer& out) const {
  return FormatVersionText(mVersion, out);
}

int IPluginBase::GetHostVersion(bool decimal) const {
  return decimal ? VersionDecimal(mHostVersion) : mHostVersion;
}

bool IPluginBase::GetHostVersionString(TextBuffer& out) const {
  return FormatVersionText(mHostVersion, out);
}

const char* IPluginBase::GetAPIString() const {
  // Indexed by the PluginApiKind value, so the order must follow that enum.
  static const char* const kApiNames[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB"};
  const int kind = static_cast<int>(mApiKind);
  if (kind < 0 || kind >= static_cast<int>(sizeof(kApiNames) / sizeof(kApiNames[0]))) return "";
  return kApiNames[kind];
}

bool IPluginBase::GetBuildInfoString(TextBuffer& out) const {
  TextBuffer version;
  GetPluginVersionString(version);
  // %.5s cuts the compile time to hours and minutes: 14:05:59 prints as 14:05. Date and time are
  // those of compiling this source file.
  return out.SetFormatted(kMaxBuildInfoLength, "%s version %s %s (%s), built on %s at %.5s ",
                          GetPluginName(), version.Get(), GetAPIString(), GetArchString(),
                          __DATE__, __TIME__);
}

Preset* IPluginBase::TakeFreePreset(const char* name) {
  for (int i = 0; i < NPresets(); ++i) {
    Preset* preset = GetPreset(i);
    if (!preset || preset->initialized) continue;
    // Marked before the caller has written a state, so the slot stays taken even when that write
    // fails.
    preset->initialized = true;
    preset->SetName(name);
    preset->state.Clear();
    return preset;
  }
  return nullptr;
}

bool IPluginBase::StoreCurrentState(Preset& preset) const {
  // SerializeState appends, so without clearing first the new state would land behind the old one
  // and a read from position 0 would return the old values.
  preset.state.Clear();
  return SerializeState(preset.state);
}

}  // namespace plugfw
