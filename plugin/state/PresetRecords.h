// Preset records: framework presets whose chunk holds one state block built from an
// array of values (factory presets, and one record per preset file).
#pragma once

#include "framework/IPluginBase.h"
#include "framework/PointerList.h"
#include "framework/TextBuffer.h"
#include "plugin/state/PresetParamTable.h"

class IXMLPreset;

// The plug-in's preset store.
struct PresetStore {
  PresetStore() = default;
  ~PresetStore() {
    factoryPresets.Empty(true);
    presetFiles.Empty(true);
  }
  PresetStore(const PresetStore&) = delete;
  PresetStore& operator=(const PresetStore&) = delete;

  // Owned records.
  plugfw::PointerList<plugfw::Preset> factoryPresets;
  plugfw::PointerList<plugfw::Preset> presetFiles;
  // The factory preset, named "empty" until it is filled.
  plugfw::Preset factoryRecord;
  // New named presets go to the factory list (else into a free framework slot).
  bool factoryListOn = false;
  // Handed to the state reader: whether the table filters what it applies.
  bool presetFilterOn = false;
  const PresetParamEntry* presetTable = nullptr;
};

// Fills the record: marked initialised, named (cut to the name field), and a state block
// appended to its chunk from the values of the pairs and every other parameter's default.
// Values of bool, int and enum parameters are taken as ints; a pair whose index is not a
// parameter's, or whose value is the not-set marker, counts as not given.
bool FillPresetRecord(const plugfw::IPluginBase& plugin, plugfw::Preset& record, const char* name,
                      int count, const plugfw::PresetParamValue* pairs);

// A new record in the factory list when the list is on, else the first free framework
// slot (nothing when none is free), filled as FillPresetRecord does. Null when nothing
// was filled.
plugfw::Preset* MakeNamedPreset(plugfw::IPluginBase& plugin, PresetStore& store, const char* name,
                                int count, const plugfw::PresetParamValue* pairs);

// Fills the record from a preset file: its values over the defaults and its name (from
// the system code page). A file that fails to load gives every default and an empty name.
void LoadPresetRecordFromFile(const plugfw::IPluginBase& plugin, const IXMLPreset& presets,
                              plugfw::Preset* record, const plugfw::TextBuffer& path,
                              bool useFilter);

// The framework slot takes an exact copy of the record's chunk, its name, and is marked
// initialised. False when the slot does not exist or the copy cannot be stored.
bool CopyPresetToSlot(plugfw::IPluginBase& plugin, const plugfw::Preset& record, int index);

// The factory steps of construction: the store's record and a named preset "Init" from
// the defaults, and with the factory list on, framework slot 0 a copy of the record.
bool MakeInitPreset(plugfw::IPluginBase& plugin, PresetStore& store);

// The first record not yet initialised; null when there is none.
plugfw::Preset* FindFreePreset(const plugfw::PointerList<plugfw::Preset>& records);
