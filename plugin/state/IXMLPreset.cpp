/*
 * Saves a plug-in's parameters as an XML preset file and loads such a file into the parameters or
 * a plain array. A save copies the live values under the parameter lock, then builds, prints and
 * stores the document without it. A load reads, parses and checks the whole document first, so a
 * refused file has touched no parameter. The table and the list of alternative names take part
 * only while their switches are on.
 */
#include "plugin/state/IXMLPreset.h"

#include <cstring>

#include "framework/IParam.h"
#include "framework/Mutex.h"
#include "platform/win32.h"
#include "plugin/state/IXMLParameters.h"
#include "plugin/state/PluginFileAccess.h"
#include "plugin/state/PresetDocument.h"

namespace {

constexpr int kMaxPathAppend = 256;

// A text that starts with the UTF-8 mark is UTF-8 text.
bool StartsWithUtf8Mark(const char* text, int length) {
  return length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
}

// Reads and parses the file; false when it cannot be read or does not parse. A file that
// starts with the UTF-8 mark (as some editors save one) is UTF-8 text, parsed as the state
// reader parses its text: the parser steps over the mark. Any other is the system code
// page's text, as the plug-in writes it. utf8 tells which.
bool LoadFileDocument(const plugfw::TextBuffer& path, TiXmlDocument& doc, bool* utf8) {
  plugfw::HeapBuffer bytes;
  if (!ReadRegularFile(path.Get(), kMaxPresetFileBytes, bytes)) return false;
  const char* text = static_cast<const char*>(bytes.Get());
  const int length = bytes.GetSize() - 1;
  *utf8 = StartsWithUtf8Mark(text, length);
  // With the unknown encoding TinyXML turns to UTF-8 when it meets the mark. The legacy encoding
  // makes it take each byte as one character, so code page bytes above 127 do not start a longer
  // one.
  return ParsePresetText(doc, text, length,
                         *utf8 ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_LEGACY);
}

void SetSelectedToDefaults(plugfw::IPluginBase& plugin, const PresetParamEntry* table) {
  for (int i = 0; i < plugin.NParams(); ++i) {
    plugfw::IParam* param = plugin.GetParam(i);
    if (param && IsParamSelectedByTable(table, i, *param)) param->SetToDefault();
  }
}

// path must not be the folder's own buffer, as it is emptied before the folder is read. It stays
// empty for an empty folder, which the default preset methods take as failure.
void FolderFile(const plugfw::TextBuffer& folder, const char* fileName, plugfw::TextBuffer& path) {
  path.Set("");
  if (folder.GetLength() == 0) return;
  path.Set(folder.Get());
  path.AppendFormatted(kMaxPathAppend, "%c%s", platform::kPathSeparator, fileName);
}

}  // namespace

int IXMLPreset::FindParamByName(const plugfw::IPluginBase& plugin, const char* name) {
  return FindParamIndexByName(plugin, name);
}

bool IXMLPreset::IsKnownPluginName(const plugfw::IPluginBase& plugin, const char* name) const {
  if (!name) return false;
  if (std::strcmp(name, plugin.GetPluginName()) == 0) return true;
  if (!mAlternativeNamesOn) return false;
  for (const char* const* other = mAlternativeNames; other && *other; ++other) {
    if (std::strcmp(name, *other) == 0) return true;
  }
  return false;
}

void IXMLPreset::DefaultPresetPath(const plugfw::TextBuffer& folder, plugfw::TextBuffer& path) {
  plugfw::TextBuffer fileName;
  fileName.SetFormatted(kMaxPathAppend, "%s%s", kDefaultPresetFileName, kPresetExtension);
  FolderFile(folder, fileName.Get(), path);
}

bool IXMLPreset::SavePresetXML(const plugfw::IPluginBase& plugin, const plugfw::TextBuffer& path,
                               const plugfw::TextBuffer* presetName, bool useFilter, bool writeData,
                               const char* data, FileSaveDetail* detail) const {
  // The file gets no UTF-8 mark, so LoadFileDocument reads it back as code page text and the name
  // has to be stored that way.
  plugfw::TextBuffer ansiName("");
  if (presetName) ansiName.AssignAnsiFromUtf8(*presetName);
  plugfw::TextBuffer version;
  if (mVersionOverride.GetLength() > 0) {
    version.Set(mVersionOverride.Get());
  } else {
    plugin.GetPluginVersionString(version);
  }
  // The header only points at its texts, so ansiName and version must outlive BuildPresetDocument.
  PresetDocumentHeader header;
  header.vendor = plugin.GetMakerName();
  // An overriding name is what the file carries; a load accepts it only when it is also the
  // plug-in's own name or an active alternative.
  header.pluginName =
      mPluginNameOverride.GetLength() > 0 ? mPluginNameOverride.Get() : plugin.GetPluginName();
  header.version = version.Get();
  header.presetName = ansiName.Get();
  header.writeData = writeData;
  header.data = data ? data : "";

  const int count = plugin.NParams();
  plugfw::TypedBuffer<bool> include;
  const bool filtered = useFilter && mPresetTableOn;
  if (filtered) {
    include.Resize(count);
    if (include.GetSize() != count) return false;
    for (int i = 0; i < count; ++i) include.Get()[i] = IsParamListedInTable(mPresetTable, i);
  }
  // The values of one state, taken in one step under the parameter lock a restore holds.
  plugfw::TypedBuffer<double> values;
  {
    plugfw::MutexLock lock(plugin.ParamLock());
    if (!IXMLParameters::CopyLiveValues(plugin, values)) return false;
  }
  TiXmlDocument doc;
  // Null values would mean live ones, but with a count of 0 there is none to read. A null include
  // list writes every parameter.
  if (!BuildPresetDocument(doc, plugin, header, count > 0 ? values.Get() : nullptr,
                           filtered ? include.Get() : nullptr)) {
    return false;
  }
  plugfw::TextBuffer text;
  if (!PrintPresetDocument(doc, text)) return false;
  // Only this call fills detail; an earlier failure returns false with detail as the caller left
  // it.
  return SaveWholeFile(path.Get(), text.Get(), static_cast<size_t>(text.GetLength()), detail) ==
         FileSaveResult::kSaved;
}

bool IXMLPreset::_LoadPresetXML(plugfw::IPluginBase& plugin, const plugfw::TextBuffer& path,
                                plugfw::TextBuffer& presetName, bool storeOnly, bool checkOnly,
                                bool useFilter, bool readData, plugfw::TextBuffer* data) const {
  TiXmlDocument doc;
  PresetDocumentContent content;
  bool utf8 = false;
  if (!LoadFileDocument(path, doc, &utf8)) return false;
  const char* const* alternatives = mAlternativeNamesOn ? mAlternativeNames : nullptr;
  if (!ReadPresetDocument(doc, plugin, alternatives, readData, content)) return false;

  if (utf8) {
    presetName.Set(content.presetName.Get());
  } else {
    presetName.AssignUtf8FromAnsi(content.presetName);
  }
  // Name and data are handed out before the check-only exit, so a check delivers them too. Without
  // a "Data" element the caller's data stays as it was.
  if (readData && data && content.hasData) data->Set(content.data.Get());
  if (checkOnly) return true;

  // Held and taken into effect in one step: no other thread's change lands in between. The
  // host is told the values of that step, whatever a block changes after it.
  plugfw::TypedBuffer<double> told;
  {
    plugfw::MutexLock lock(plugin.ParamLock());
    // Defaults come first, so a selected parameter the file lacks ends at its default, while an
    // unselected one it lacks keeps its live value. If the table selects only parameter 3 and the
    // file gives 3 and 5, a filtered load sets 3 and leaves 5; an unfiltered one sets both.
    if (mPresetTableOn) SetSelectedToDefaults(plugin, mPresetTable);
    // A store-only load ignores the filter and takes each value the file gives.
    const bool filtered = !storeOnly && useFilter && mPresetTableOn;
    for (int i = 0; i < plugin.NParams(); ++i) {
      plugfw::IParam* param = plugin.GetParam(i);
      if (!param || !content.found.Get()[i]) continue;
      if (filtered && !IsParamSelectedByTable(mPresetTable, i, *param)) continue;
      param->Set(content.values.Get()[i]);
    }
    // The slot must hold the new values before RestorePreset reads it back; otherwise its old
    // values would return.
    plugin.ModifyCurrentPreset(presetName.Get());
    if (storeOnly) return true;
    plugin.RestorePreset(plugin.GetCurrentPresetIdx());
    // Stored again so that the slot holds the state as the restore left it.
    plugin.ModifyCurrentPreset(presetName.Get());
    plugin.TakeValuesToTell(told);
  }
  // The lock is released by now, so the host is called without it.
  plugin.NotifyHostRestoredParams(told);
  return true;
}

// An entry of values keeps what the caller put there when neither a default nor a file value
// applies to it, so the array needs a meaningful content beforehand.
bool IXMLPreset::LoadPresetXML2ParamArray(const plugfw::IPluginBase& plugin,
                                          const plugfw::TextBuffer& path, double* values,
                                          plugfw::TextBuffer& presetName, bool useFilter) const {
  if (!values) return false;
  TiXmlDocument doc;
  PresetDocumentContent content;
  bool utf8 = false;
  if (!LoadFileDocument(path, doc, &utf8)) return false;
  const char* const* alternatives = mAlternativeNamesOn ? mAlternativeNames : nullptr;
  if (!ReadPresetDocument(doc, plugin, alternatives, false, content)) return false;

  const bool filtered = useFilter && mPresetTableOn;
  for (int i = 0; i < plugin.NParams(); ++i) {
    const plugfw::IParam* param = plugin.GetParam(i);
    if (!param) continue;
    const bool selected = IsParamSelectedByTable(mPresetTable, i, *param);
    if (mPresetTableOn && selected) values[i] = param->GetDefault();
    if (!content.found.Get()[i] || (filtered && !selected)) continue;
    values[i] = content.values.Get()[i];
  }
  // The name keeps the file's encoding: UTF-8 for a file with the mark, code page bytes for any
  // other.
  presetName.Set(content.presetName.Get());
  return true;
}

bool IXMLPreset::SaveDefaultPreset(const plugfw::IPluginBase& plugin,
                                   const plugfw::TextBuffer& folder, bool useFilter, bool writeData,
                                   const char* data, FileSaveDetail* detail) const {
  plugfw::TextBuffer path;
  DefaultPresetPath(folder, path);
  if (path.GetLength() == 0) return false;
  const plugfw::TextBuffer name(kDefaultPresetName);
  return SavePresetXML(plugin, path, &name, useFilter, writeData, data, detail);
}

bool IXMLPreset::LoadDefaultPreset(plugfw::IPluginBase& plugin, const plugfw::TextBuffer& folder,
                                   bool useFilter, bool readData, plugfw::TextBuffer* data) const {
  plugfw::TextBuffer path;
  DefaultPresetPath(folder, path);
  if (path.GetLength() == 0) return false;
  plugfw::TextBuffer presetName;
  // The name read goes into the preset slot but not back to the caller.
  return _LoadPresetXML(plugin, path, presetName, true, false, useFilter, readData, data);
}
