// The parameter document inside the plug-in's state: written from the live values or a
// value array, and applied back to the parameters.
#pragma once

#include "framework/IPluginBase.h"
#include "framework/StateChunk.h"
#include "plugin/state/PresetParamTable.h"

class IXMLParameters {
 public:
  // Every parameter's value into values (sized to NParams()); the caller holds the parameter
  // lock, so they are the values of one state. False when there is no room for them.
  static bool CopyLiveValues(const plugfw::IPluginBase& plugin, plugfw::TypedBuffer<double>& values);
  // Appends the printed document of the live values, under the name of preset slot 0,
  // as an int32 length and the bytes. False, and nothing appended, when it prints empty.
  static bool SerializeParams2XMLString(const plugfw::IPluginBase& plugin, plugfw::StateChunk& out);
  // The same from values[i] for parameter i, under the given name (null counts as "").
  static bool SerializePresetParams2XMLString(const plugfw::IPluginBase& plugin,
                                              const double* values, plugfw::StateChunk& out,
                                              const char* presetName);
  // Applies the text stored at pos (int32 length L, then L bytes) and returns
  // pos + 4 + L; 0 when it is cut off or rejected. The whole document is checked before
  // any value is applied: a rejected one changes nothing. Then preset slot 0 takes the
  // document's preset name, every value is set (with useFilter only those the table
  // selects) and the plug-in hears of the new values once (source "Preset").
  static int UnSerializeXMLString2Params(plugfw::IPluginBase& plugin, const plugfw::StateChunk& in,
                                         int pos, bool useFilter, const PresetParamEntry* table);
  // Reads the text at pos as UnSerializeXMLString2Params does, applying nothing: the same
  // result, and *equal tells whether applying it would leave preset slot 0's name and every
  // value it sets as they are.
  static int CompareXMLString2Params(const plugfw::IPluginBase& plugin,
                                     const plugfw::StateChunk& in, int pos, bool useFilter,
                                     const PresetParamEntry* table, bool* equal);
};
