#include "plugin/state/IXMLParameters.h"

#include "framework/IParam.h"
#include "plugin/state/PresetDocument.h"

namespace {

bool AppendDocument(const plugfw::IPluginBase& plugin, const double* values, const char* presetName,
                    plugfw::StateChunk& out) {
  plugfw::TextBuffer version;
  plugin.GetPluginVersionString(version);
  PresetDocumentHeader header;
  header.vendor = plugin.GetMakerName();
  header.pluginName = plugin.GetPluginName();
  header.version = version.Get();
  header.presetName = presetName ? presetName : "";
  TiXmlDocument doc;
  plugfw::TextBuffer text;
  if (!BuildPresetDocument(doc, plugin, header, values, nullptr)) return false;
  if (!PrintPresetDocument(doc, text) || text.GetLength() == 0) return false;
  return out.PutString(text.Get()) > 0;
}

void ApplyContent(plugfw::IPluginBase& plugin, const PresetDocumentContent& content, bool useFilter,
                  const PresetParamEntry* table) {
  if (plugfw::Preset* slot = plugin.GetPreset(0)) slot->SetName(content.presetName.Get());
  const int count = plugin.NParams();
  for (int i = 0; i < count; ++i) {
    plugfw::IParam* param = plugin.GetParam(i);
    if (!param || !content.found.Get()[i]) continue;
    if (useFilter && !IsParamSelectedByTable(table, i, *param)) continue;
    param->Set(content.values.Get()[i]);
  }
}

}  // namespace

bool IXMLParameters::SerializeParams2XMLString(const plugfw::IPluginBase& plugin,
                                               plugfw::StateChunk& out) {
  return AppendDocument(plugin, nullptr, plugin.GetPresetName(0), out);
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
  // The length as StateChunk::PutString stored it.
  int32_t length = 0;
  if (in.Get(&length, pos) < 0) return 0;
  const int64_t end = static_cast<int64_t>(pos) + 4 + length;
  if (length <= 0 || end > in.Size()) return 0;
  TiXmlDocument doc;
  const char* text = reinterpret_cast<const char*>(in.GetData() + pos + 4);
  if (!ParsePresetText(doc, text, length, TIXML_ENCODING_UNKNOWN)) return 0;
  PresetDocumentContent content;
  if (!ReadPresetDocument(doc, plugin, nullptr, false, content)) return 0;
  ApplyContent(plugin, content, useFilter, table);
  plugin.OnAllParamsReset(plugfw::kParamChangePreset);
  return static_cast<int>(end);
}
