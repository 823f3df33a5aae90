// The API-independent plug-in object: identity, what is known of the host, the preset
// slots and the default state format (one 8-byte value per parameter).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "framework/HeapBuffer.h"
#include "framework/HostIdentification.h"
#include "framework/IParam.h"
#include "framework/PointerList.h"
#include "framework/StateChunk.h"
#include "framework/TextBuffer.h"
#include "graphics/IGEditorDelegate.h"

namespace plugfw {

// The plug-in API a deliverable is built for.
enum PluginApiKind : int32_t {
  kApiVST2 = 0,
  kApiVST3 = 1,
  kApiAU = 2,
  kApiAUv3 = 3,
  kApiAAX = 4,
  kApiAPP = 5,
  kApiWAM = 6,
  kApiWEB = 7,
};

// Version word: major in bits 16..31, minor in bits 8..15, patch in bits 0..7.
constexpr int32_t MakeVersionWord(int major, int minor, int patch) {
  return static_cast<int32_t>((static_cast<uint32_t>(major) << 16) |
                              ((static_cast<uint32_t>(minor) & 0xFF) << 8) |
                              (static_cast<uint32_t>(patch) & 0xFF));
}
constexpr int VersionMajor(int32_t version) {
  return static_cast<int>((static_cast<uint32_t>(version) >> 16) & 0xFFFF);
}
constexpr int VersionMinor(int32_t version) {
  return static_cast<int>((static_cast<uint32_t>(version) >> 8) & 0xFF);
}
constexpr int VersionPatch(int32_t version) {
  return static_cast<int>(static_cast<uint32_t>(version) & 0xFF);
}
// major * 1000 + minor * 100 + patch * 10 (2.3.9 gives 2390).
constexpr int VersionDecimal(int32_t version) {
  return VersionMajor(version) * 1000 + VersionMinor(version) * 100 + VersionPatch(version) * 10;
}
// "v%d.%d.%d" of the version word.
bool FormatVersionText(int32_t version, TextBuffer& out);

// One preset slot.
struct Preset {
  // Name field size; a longer name is cut to kNameSize - 1 bytes at a UTF-8 boundary.
  static constexpr int kNameSize = 256;

  Preset() { SetName("empty"); }

  void SetName(const char* text);

  bool initialized = false;
  char name[kNameSize] = {};
  StateChunk state;
};

// What a serialised state holds, read without applying anything.
struct StateReading {
  // The position after what was read (as UnserializeState answers); -1 when it is refused.
  int end = -1;
  // A state of this plug-in was read: applying it sets values. False for a refused state
  // and for one that applies nothing (a block of another kind, skipped).
  bool holdsState = false;
  // Applying it would change the state in effect.
  bool changes = false;
};

// One (parameter index, value) pair of a named-parameter preset.
struct PresetParamValue {
  int paramIdx;
  double value;
};

class IPluginBase : public gfx::IGEditorDelegate {
 public:
  // Marks an entry of a value list as not set.
  static constexpr double kUnsetPresetValue = 9.999e-8;

  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  virtual void NotifyHostParamInfoChanged();
  // Appends the whole state; the plug-in replaces the default format.
  virtual bool SerializeState(StateChunk& chunk) const;
  // Reads a state written by SerializeState at startPos; the position after it, or -1.
  virtual int UnserializeState(const StateChunk& chunk, int startPos);
  // Reads the state at startPos as UnserializeState would, applying nothing: the same
  // position, whether a state was read and whether applying it would change anything. A
  // plug-in that replaces the format replaces this reading with it.
  virtual StateReading ReadSerializedState(const StateChunk& chunk, int startPos) const;
  virtual bool SerializeExtraState(StateChunk& chunk) const;
  virtual int UnserializeExtraState(const StateChunk& chunk, int startPos);
  virtual void NotifyHostAllParams();
  virtual void NotifyHostPresetChanged();
  // Under the parameter lock, right after a restore: the values the host is then told, as
  // normalized values, one per parameter. False, with nothing taken, by default.
  virtual bool TakeValuesToTell(TypedBuffer<double>& normalized);
  // Outside every lock, after a restore: the host is told the values taken in its locked
  // step (TakeValuesToTell), whatever a block changed since. NotifyHostAllParams by default.
  virtual void NotifyHostRestoredParams(const TypedBuffer<double>& told);

  // Default state format: one native double per parameter, in index order.
  bool SerializeParams(StateChunk& chunk) const;
  // Applies the values only when the chunk holds a finite value for every parameter;
  // otherwise nothing changes and the result is -1.
  int UnserializeParams(const StateChunk& chunk, int startPos);
  // The reading of UnserializeParams without applying; it changes the state when a
  // parameter would be set to another value than the one it holds.
  StateReading ReadParams(const StateChunk& chunk, int startPos) const;
  bool SerializePresets(StateChunk& chunk) const;
  int UnserializePresets(const StateChunk& chunk, int startPos);

  // Presets.
  int NPresets() const { return mPresets.GetSize(); }
  // The slot at the index; null outside 0..NPresets()-1.
  Preset* GetPreset(int index) const { return mPresets.Get(index); }
  // "" outside 0..NPresets()-1.
  const char* GetPresetName(int index) const;
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  bool RestorePreset(int index);
  bool RestorePresetByName(const char* name);
  void ModifyCurrentPreset(const char* name = nullptr);
  void MakeDefaultPreset(const char* name, int count);
  void FillEmptyPresetSlots();
  // One value per parameter in index order; bool, int and enum parameters take the
  // value as an int. False (nothing made) when the count differs or no slot is free.
  bool MakePreset(const char* name, std::initializer_list<double> values);
  // Entries not given, or given as kUnsetPresetValue, take the current value; pairs with
  // an index outside the parameters are ignored. False when no slot is free.
  bool MakePresetFromNamedParams(const char* name, std::initializer_list<PresetParamValue> pairs);
  bool MakePresetFromNamedParams(const char* name, int nPairs, const PresetParamValue* pairs);
  // Base64 text decoded into byteCount bytes (missing bytes stay 0).
  bool MakePresetFromBlob(const char* name, const char* base64Text, int byteCount);
  bool MakePresetFromChunk(const char* name, const StateChunk& chunk);
  void RemoveUnusedPresets();

  // Identity and host.
  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMakerName() const { return mMakerName.Get(); }
  int32_t GetUniqueId() const { return mUniqueId; }
  int32_t GetMakerId() const { return mMakerId; }
  int GetPluginVersion(bool decimal) const;
  bool GetPluginVersionString(TextBuffer& out) const;
  int GetHostVersion(bool decimal) const;
  bool GetHostVersionString(TextBuffer& out) const;
  HostId GetHostId() const { return mHostId; }
  const char* GetHostName() const { return mHostName.Get(); }
  PluginApiKind GetApiKind() const { return mApiKind; }
  const char* GetBundleId() const { return mBundleId.Get(); }
  bool DoesChunks() const { return mDoesChunks; }
  bool HasUI() const { return mHasUI; }
  bool HostMayResize() const { return mHostMayResize; }
  // Group names of the parameters (not owned), filled by a wrapper that builds units.
  PointerList<const char>& GetParamGroupNames() { return mParamGroupNames; }

  // "VST2" ... "WEB" for the API kind, "" for any other value.
  const char* GetAPIString() const;
  const char* GetArchString() const { return "x64"; }
  bool GetBuildInfoString(TextBuffer& out) const;

  // Runs of parameters, by index range (both ends included; indices outside the list are
  // skipped) or by group (exact, case-sensitive match of the group text).
  using ParamFunc = std::function<void(int paramIdx, IParam& param)>;
  void ForParamInRange(int firstIdx, int lastIdx, const ParamFunc& func);
  void ForParamInGroup(const char* group, const ParamFunc& func);
  void DefaultParamValues();
  void DefaultParamValues(int firstIdx, int lastIdx);
  void DefaultParamValues(const char* group);
  void RandomiseParamValues();
  void RandomiseParamValues(int firstIdx, int lastIdx);
  void RandomiseParamValues(const char* group);
  void PrintParamValues();
  // Declares each parameter of the range as a double parameter named by nameFormat filled
  // with one int (countStart, countStart + 1, ...). False, nothing declared, when the
  // format takes anything but at most one int conversion (d, i, o, u, x, X).
  bool InitParamRange(int firstIdx, int lastIdx, int countStart, const char* nameFormat,
                      double defaultVal, double minVal, double maxVal, double step,
                      const char* label = "", int flags = 0, const char* group = "",
                      const IParam::Shape& shape = IParam::ShapeLinear(),
                      ParamUnit unit = kUnitCustom, IParam::DisplayFunc displayFunc = nullptr);
  void CloneParamRange(int cloneFirstIdx, int cloneLastIdx, int firstIdx,
                       const char* searchText = "", const char* replaceText = "",
                       const char* newGroup = "");
  void CopyParamValues(int firstIdx, int destFirstIdx, int count);
  void CopyParamValues(const char* fromGroup, const char* toGroup);

  // VST2 program (.fxp) and bank (.fxb) files. A load that fails changes nothing; a save
  // goes as every file the plug-in saves (SaveWholeFile: links, owner, mode), and one that
  // fails leaves the file that was there as it was and no new file behind.
  bool SaveProgramAsFXP(const char* path) const;
  bool SaveBankAsFXB(const char* path) const;
  bool LoadProgramFromFXP(const char* path);
  bool LoadBankFromFXB(const char* path);

  // Preset source dumps: one line of source that recreates the current preset, appended
  // to the file (nothing happens when it cannot be opened).
  void PrintPresetSource(const char* path) const;
  // paramIdentifiers: one text per parameter, in index order.
  void PrintNamedPresetSource(const char* path, const char** paramIdentifiers) const;
  void PrintPresetBlob(const char* path) const;

 protected:
  int32_t mCurrentPresetIdx = 0;
  bool mDoesChunks = false;
  TextBuffer mPluginName;
  TextBuffer mProductName;
  TextBuffer mMakerName;
  int32_t mUniqueId = 0;
  int32_t mMakerId = 0;
  int32_t mVersion = 0;
  int32_t mHostVersion = 0;
  HostId mHostId = kHostNotIdentified;
  PluginApiKind mApiKind = kApiVST2;
  TextBuffer mBundleId;
  bool mHasUI = false;
  bool mHostMayResize = false;
  PointerList<const char> mParamGroupNames;
  PointerList<Preset> mPresets;
  TextBuffer mHostName;

 private:
  // The first uninitialized preset, marked initialized, named and emptied; null when
  // none is free.
  Preset* TakeFreePreset(const char* name);
  // Replaces the preset's state with the current one; the flag is untouched.
  bool StoreCurrentState(Preset& preset) const;
  // Applies a checked program file: its chunk at statePos, or (statePos -1) its value
  // record, named `name`; false with everything rolled back.
  bool ApplyProgram(const StateChunk& file, int statePos, const char* name);
  // Applies a checked bank file: its chunk at statePos, or (statePos -1) its programCount
  // value records, then the current program; false with everything rolled back.
  bool ApplyBank(const StateChunk& file, int statePos, int programCount, int currentProgram);
};

}  // namespace plugfw
