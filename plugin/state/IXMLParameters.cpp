#include "plugin/state/IXMLParameters.h"

#include <cstring>

#include "framework/IParam.h"
#include "framework/Mutex.h"
#include "plugin/state/PresetDocument.h"
#include "plugin/state/XmlNameText.h"

namespace {

bool AppendDocument(const plugfw::IPluginBase& plugin, const double* values, const char* presetName,
                    plugfw::StateChunk& out) {
  plugfw::TextBuffer version;
  plugin.GetPluginVersionString(version);
  PresetDocumentHeader header;
  header.vendor = plugin.GetMakerName();
  header.pluginName = plugin.GetPluginName();
  header.version = version.Get();
  // Written as UTF-8 whatever the name holds: other bytes would make a text that does not
  // parse back.
  plugfw::TextBuffer name;
  if (!SetValidUtf8(name, presetName)) return false;
  header.presetName = name.Get();
  TiXmlDocument doc;
  plugfw::TextBuffer text;
  if (!BuildPresetDocument(doc, plugin, header, values, nullptr)) return false;
  if (!PrintPresetDocument(doc, text) || text.GetLength() == 0) return false;
  return out.PutString(text.Get()) > 0;
}

// The parameter the document sets at the index, or null.
plugfw::IParam* ParamSetByContent(const plugfw::IPluginBase& plugin, const PresetDocumentContent& content,
                                  int paramIdx, bool useFilter, const PresetParamEntry* table) {
  plugfw::IParam* param = plugin.GetParam(paramIdx);
  if (!param || !content.found.Get()[paramIdx]) return nullptr;
  if (useFilter && !IsParamSelectedByTable(table, paramIdx, *param)) return nullptr;
  return param;
}

void ApplyContent(plugfw::IPluginBase& plugin, const PresetDocumentContent& content, bool useFilter,
                  const PresetParamEntry* table) {
  if (plugfw::Preset* slot = plugin.GetPreset(0)) slot->SetName(content.presetName.Get());
  const int count = plugin.NParams();
  for (int i = 0; i < count; ++i) {
    if (plugfw::IParam* param = ParamSetByContent(plugin, content, i, useFilter, table)) {
      param->Set(content.values.Get()[i]);
    }
  }
}

// Whether ApplyContent would leave the preset name and every value as they are.
bool ContentMatches(const plugfw::IPluginBase& plugin, const PresetDocumentContent& content, bool useFilter,
                    const PresetParamEntry* table) {
  if (plugin.GetPreset(0)) {
    plugfw::Preset named;
    named.SetName(content.presetName.Get());
    if (std::strcmp(named.name, plugin.GetPresetName(0)) != 0) return false;
  }
  const int count = plugin.NParams();
  for (int i = 0; i < count; ++i) {
    const plugfw::IParam* param = ParamSetByContent(plugin, content, i, useFilter, table);
    if (param && param->Constrain(content.values.Get()[i]) != param->Value()) return false;
  }
  return true;
}

// Reads and checks the text stored at pos (int32 length L, then L bytes) into content;
// pos + 4 + L, or 0 when it is cut off or rejected.
int ReadContent(const plugfw::IPluginBase& plugin, const plugfw::StateChunk& in, int pos,
                PresetDocumentContent& content) {
  // The length as StateChunk::PutString stored it.
  int32_t length = 0;
  if (in.Get(&length, pos) < 0) return 0;
  const int64_t end = static_cast<int64_t>(pos) + 4 + length;
  if (length <= 0 || end > in.Size()) return 0;
  TiXmlDocument doc;
  const char* text = reinterpret_cast<const char*>(in.GetData() + pos + 4);
  if (!ParsePresetText(doc, text, length, TIXML_ENCODING_UNKNOWN)) return 0;
  if (!ReadPresetDocument(doc, plugin, nullptr, false, content)) return 0;
  // The name is taken as UTF-8, the form every state is written in: invalid bytes (which
  // an unquoted attribute or a document of another encoding lets through) would be
  // written back as they are and make the next save a text that does not parse.
  if (!SetValidUtf8(content.presetName, content.presetName.Get())) return 0;
  return static_cast<int>(end);
}

}  // namespace

bool IXMLParameters::CopyLiveValues(const plugfw::IPluginBase& plugin, plugfw::TypedBuffer<double>& values) {
  const int count = plugin.NParams();
  values.Resize(count);
  if (values.GetSize() != count) return false;
  for (int i = 0; i < count; ++i) {
    const plugfw::IParam* param = plugin.GetParam(i);
    values.Get()[i] = param ? param->Value() : 0.0;
  }
  return true;
}

// The values and the name of one state: taken in one step under the parameter lock, which a
// restore holds while it applies a state, and written out once it is left.
bool IXMLParameters::SerializeParams2XMLString(const plugfw::IPluginBase& plugin,
                                               plugfw::StateChunk& out) {
  plugfw::TypedBuffer<double> values;
  plugfw::TextBuffer name;
  if (!name.Set("")) return false;
  {
    plugfw::MutexLock lock(plugin.ParamLock());
    if (!CopyLiveValues(plugin, values) || !name.Set(plugin.GetPresetName(0))) return false;
  }
  return AppendDocument(plugin, values.Get(), name.Get(), out);
}

bool IXMLParameters::SerializePresetParams2XMLString(const plugfw::IPluginBase& plugin,
                                                     const double* values, plugfw::StateChunk& out,
                                                     const char* presetName) {
  if (!values && plugin.NParams() > 0) return false;
  return AppendDocument(plugin, values, presetName, out);
}

int IXMLParameters::UnSerializeXMLString2Params(plugfw::IPluginBase& plugin,
                                                const plugfw::StateChunk& in, int pos,
                                                bool useFilter, const PresetParamEntry* table) {
  PresetDocumentContent content;
  const int end = ReadContent(plugin, in, pos, content);
  if (end == 0) return 0;
  // Held and taken into effect in one step: no other thread's change lands in between.
  plugfw::MutexLock lock(plugin.ParamLock());
  ApplyContent(plugin, content, useFilter, table);
  plugin.OnAllParamsReset(plugfw::kParamChangePreset);
  return end;
}

int IXMLParameters::CompareXMLString2Params(const plugfw::IPluginBase& plugin,
                                            const plugfw::StateChunk& in, int pos, bool useFilter,
                                            const PresetParamEntry* table, bool* equal) {
  if (equal) *equal = false;
  PresetDocumentContent content;
  const int end = ReadContent(plugin, in, pos, content);
  if (end == 0) return 0;
  if (equal) *equal = ContentMatches(plugin, content, useFilter, table);
  return end;
}
