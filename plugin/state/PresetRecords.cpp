/*
 * Turns parameter values into preset records. Each fill starts from an array of not-set markers,
 * lets pairs or a preset file overwrite some entries, then replaces the remaining markers with
 * defaults and appends the result to the record's chunk as one block. The name has to be set
 * before that last step, because it is written into the block too. Named presets land either in a
 * heap record owned by the store's list or in a free framework slot.
 */
#include "plugin/state/PresetRecords.h"

#include <cmath>
#include <new>

#include "framework/IParam.h"
#include "plugin/state/IExtSerializer.h"
#include "plugin/state/IXMLParameters.h"
#include "plugin/state/IXMLPreset.h"

namespace {

constexpr const char* kInitPresetName = "Init";

bool IsIntegral(const plugfw::IParam& param) {
  const plugfw::ParamType type = param.Type();
  return type == plugfw::kTypeBool || type == plugfw::kTypeInt || type == plugfw::kTypeEnum;
}

// One entry per parameter, each the not-set marker.
bool MakeUnsetValues(int count, plugfw::TypedBuffer<double>& values) {
  values.Resize(count);
  // Resize reports nothing used here, so the size is compared to catch a failed allocation.
  if (values.GetSize() != count) return false;
  for (int i = 0; i < count; ++i) values.Get()[i] = plugfw::IPluginBase::kUnsetPresetValue;
  return true;
}

// The values array needs one entry per plug-in parameter. Pairs are applied in order, so the last
// of two with the same index wins.
void ApplyPairs(const plugfw::IPluginBase& plugin, int count, const plugfw::PresetParamValue* pairs,
                double* values) {
  for (int k = 0; pairs && k < count; ++k) {
    const plugfw::IParam* param = plugin.GetParam(pairs[k].paramIdx);
    if (!param) continue;
    const double value = pairs[k].value;
    // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2. Infinities and NaN pass
    // unchanged.
    values[pairs[k].paramIdx] =
        IsIntegral(*param) && std::isfinite(value) ? std::trunc(value) : value;
  }
}

// Appends a state block of the values, unset entries taking their parameter's default.
bool AppendValuesBlock(const plugfw::IPluginBase& plugin, plugfw::Preset& record, double* values) {
  bool headerWritten = false;
  const int start = IExtSerializer::BeginBlock(record.state, &headerWritten);
  for (int i = 0; i < plugin.NParams(); ++i) {
    const plugfw::IParam* param = plugin.GetParam(i);
    // An exact comparison works because the marker is stored and read back without arithmetic. The
    // default is written into the caller's array.
    if (param && values[i] == plugfw::IPluginBase::kUnsetPresetValue) {
      values[i] = param->GetDefault();
    }
  }
  const bool textWritten =
      IXMLParameters::SerializePresetParams2XMLString(plugin, values, record.state, record.name);
  // The block is closed even when the text failed; the result still reports the failure.
  IExtSerializer::EndBlock(record.state, start);
  return headerWritten && textWritten;
}

}  // namespace

bool FillPresetRecord(const plugfw::IPluginBase& plugin, plugfw::Preset& record, const char* name,
                      int count, const plugfw::PresetParamValue* pairs) {
  // Set before the steps that can fail, so a record stays marked as used even when false is
  // returned.
  record.initialized = true;
  record.SetName(name);
  plugfw::TypedBuffer<double> values;
  if (!MakeUnsetValues(plugin.NParams(), values)) return false;
  ApplyPairs(plugin, count, pairs, values.Get());
  return AppendValuesBlock(plugin, record, values.Get());
}

plugfw::Preset* MakeNamedPreset(plugfw::IPluginBase& plugin, PresetStore& store, const char* name,
                                int count, const plugfw::PresetParamValue* pairs) {
  plugfw::Preset* record = nullptr;
  if (store.factoryListOn) {
    record = new (std::nothrow) plugfw::Preset();
    if (!record) return nullptr;
    // The list owns the record only once Add succeeds; until then it must be deleted here.
    if (!store.factoryPresets.Add(record)) {
      delete record;
      return nullptr;
    }
  } else {
    // The loop ends as soon as a slot is taken, so the lowest free index is used.
    for (int i = 0; i < plugin.NPresets() && !record; ++i) {
      plugfw::Preset* slot = plugin.GetPreset(i);
      if (slot && !slot->initialized) record = slot;
    }
    if (!record) return nullptr;
  }
  FillPresetRecord(plugin, *record, name, count, pairs);
  return record;
}

void LoadPresetRecordFromFile(const plugfw::IPluginBase& plugin, const IXMLPreset& presets,
                              plugfw::Preset* record, const plugfw::TextBuffer& path,
                              bool useFilter) {
  if (!record) return;
  record->initialized = true;
  plugfw::TypedBuffer<double> values;
  if (!MakeUnsetValues(plugin.NParams(), values)) return;
  plugfw::TextBuffer storedName("");
  // Entries the file does not set keep their marker and become defaults in AppendValuesBlock.
  presets.LoadPresetXML2ParamArray(plugin, path, values.Get(), storedName, useFilter);
  plugfw::TextBuffer name;
  name.AssignUtf8FromAnsi(storedName);
  record->SetName(name.Get());
  AppendValuesBlock(plugin, *record, values.Get());
}

bool CopyPresetToSlot(plugfw::IPluginBase& plugin, const plugfw::Preset& record, int index) {
  plugfw::Preset* slot = plugin.GetPreset(index);
  // Copying a slot onto itself counts as success and must stop here, since the clear below would
  // erase the source.
  if (!slot || slot == &record) return slot != nullptr;
  slot->state.Clear();
  const bool copied = slot->state.PutChunk(record.state) == record.state.Size();
  slot->initialized = true;
  slot->SetName(record.name);
  return copied;
}

bool MakeInitPreset(plugfw::IPluginBase& plugin, PresetStore& store) {
  FillPresetRecord(plugin, store.factoryRecord, kInitPresetName, 0, nullptr);
  MakeNamedPreset(plugin, store, kInitPresetName, 0, nullptr);
  // Slot 0 copies the store's record, so that record has to be filled first. With the list off,
  // MakeNamedPreset has already looked for a framework slot itself.
  if (store.factoryListOn) CopyPresetToSlot(plugin, store.factoryRecord, 0);
  return true;
}

plugfw::Preset* FindFreePreset(const plugfw::PointerList<plugfw::Preset>& records) {
  for (int i = 0; i < records.GetSize(); ++i) {
    plugfw::Preset* record = records.Get(i);
    // Null entries are skipped, and the record returned still belongs to the list.
    if (record && !record->initialized) return record;
  }
  return nullptr;
}
