// Preset files (".tps"): the parameter document written to and read from a file, and
// the default preset in a settings folder.
#pragma once

#include "framework/IPluginBase.h"
#include "framework/TextBuffer.h"
#include "plugin/state/PluginFileAccess.h"
#include "plugin/state/PresetParamTable.h"

class IXMLPreset {
 public:
  static constexpr const char* kPresetExtension = ".tps";
  static constexpr const char* kDefaultPresetFileName = "default";
  static constexpr const char* kDefaultPresetName = "Init";

  // Writes the live values to the file at path under the preset name (in the system code
  // page; null counts as ""), as SaveWholeFile saves: through a link to its target, never
  // onto what is not a regular file, the old file kept when the save fails. With useFilter
  // and the table on, only the parameters the table lists are written; with writeData a
  // "Data" element carries data. False when the file is not saved; detail, when given,
  // receives what stopped the save.
  bool SavePresetXML(const plugfw::IPluginBase& plugin, const plugfw::TextBuffer& path,
                     const plugfw::TextBuffer* presetName, bool useFilter, bool writeData,
                     const char* data, FileSaveDetail* detail = nullptr) const;

  // Reads the file (a regular file of at most kMaxPresetFileBytes; one that starts with the
  // UTF-8 mark is UTF-8 text, its preset name too) and, only when the whole document
  // passes its checks, acts by mode:
  // - storeOnly: sets the values and lets the current preset slot take the state and the
  //   preset name; no parameter reaction runs;
  // - checkOnly: changes nothing;
  // - normal (neither): sets the values, stores them in the current slot, restores that
  //   slot (every parameter reacts once) and tells the host every value.
  // With the table on (and not checkOnly) the parameters it selects first return to their
  // defaults; with useFilter and the table on only those take file values. presetName
  // receives the preset name in UTF-8; with readData, data (not null) receives the text
  // of a "Data" element when there is one. False, and nothing changed, on any failure.
  bool _LoadPresetXML(plugfw::IPluginBase& plugin, const plugfw::TextBuffer& path,
                      plugfw::TextBuffer& presetName, bool storeOnly, bool checkOnly,
                      bool useFilter, bool readData, plugfw::TextBuffer* data) const;

  // Reads the file into values (one entry per parameter) without touching a parameter;
  // presetName receives the preset name as stored. With the table on, the entries of the
  // parameters it selects first take their defaults. False, and nothing written, on any
  // failure.
  bool LoadPresetXML2ParamArray(const plugfw::IPluginBase& plugin, const plugfw::TextBuffer& path,
                                double* values, plugfw::TextBuffer& presetName,
                                bool useFilter) const;

  // The live values as the folder's "default.tps", named "Init", saved as SavePresetXML
  // saves: a failed save leaves the old file.
  bool SaveDefaultPreset(const plugfw::IPluginBase& plugin, const plugfw::TextBuffer& folder,
                         bool useFilter, bool writeData, const char* data,
                         FileSaveDetail* detail = nullptr) const;
  // Loads the folder's "default.tps" in storeOnly mode.
  bool LoadDefaultPreset(plugfw::IPluginBase& plugin, const plugfw::TextBuffer& folder,
                         bool useFilter, bool readData, plugfw::TextBuffer* data) const;

  // The plug-in's own name, or with the list on one of the alternative names.
  bool IsKnownPluginName(const plugfw::IPluginBase& plugin, const char* name) const;
  // The first parameter with exactly this name; -1 when none.
  static int FindParamByName(const plugfw::IPluginBase& plugin, const char* name);

  // The path of the default preset in the folder; empty for an empty folder.
  static void DefaultPresetPath(const plugfw::TextBuffer& folder, plugfw::TextBuffer& path);

 protected:
  // Options; the plug-in leaves them empty, null and off.
  plugfw::TextBuffer mPluginNameOverride;
  plugfw::TextBuffer mVersionOverride;
  const PresetParamEntry* mPresetTable = nullptr;
  bool mPresetTableOn = false;
  const char* const* mAlternativeNames = nullptr;
  bool mAlternativeNamesOn = false;
};
