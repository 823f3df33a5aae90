/*
 * Turns parameter values into an XML tree and text, and such text back into checked values. A
 * writer calls BuildPresetDocument, then PrintPresetDocument; a reader calls ParsePresetText, then
 * ReadPresetDocument, which fills a PresetDocumentContent and sets no parameter. Nodes are owned
 * by their document once linked. Each of these four catches standard exceptions, such as a failed
 * allocation in TinyXML, and returns false, so a caller has to drop what a failed call leaves in
 * its output.
 */
#include "plugin/state/PresetDocument.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "framework/IParam.h"
#include "plugin/state/XmlValueText.h"

namespace {

// The writer and the reader share these names; with another name here, documents already saved
// would be refused.
constexpr const char* kRootName = "PresetXMLTree";
constexpr const char* kParamName = "Param";
// Zero bytes after a text handed to the parser.
constexpr int kTerminatorBytes = 16;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A new element holding one text node, appended to the parent.
void AppendTextElement(TiXmlElement& parent, const char* name, const char* text) {
  TiXmlElement* element = new TiXmlElement(name);
  // Linked before its text is made: if that allocation throws, the element already belongs to the
  // parent and is freed with it.
  parent.LinkEndChild(element);
  element->LinkEndChild(new TiXmlText(OrEmpty(text)));
}

void AppendParams(TiXmlElement& parameter, const plugfw::IEditorDelegate& params,
                  const double* values, const bool* include) {
  char valueText[kXmlValueTextSize];
  const int count = params.NParams();
  for (int i = 0; i < count; ++i) {
    const plugfw::IParam* param = params.GetParam(i);
    if (!param || (include && !include[i])) continue;
    // With null values each live value is read as its turn comes, so a caller that wants the
    // values of one state passes a copy.
    FormatXmlValue(values ? values[i] : param->Value(), valueText);
    TiXmlElement* element = new TiXmlElement(kParamName);
    parameter.LinkEndChild(element);
    element->SetAttribute("name", param->GetName());
    // SetAttribute copies its text, so valueText can be used again for the next parameter.
    element->SetAttribute("val", valueText);
  }
}

// Markup starts ('<' not followed by '/') bound the nodes and the depth of the tree, and
// '=' signs the number of attributes.
bool HasFewMarkupStarts(const char* text, int64_t length) {
  int starts = 0;
  int equals = 0;
  // An element with an end tag counts once. '=' is counted in text and attribute values too, so
  // the real number of attributes can only be lower. The 512th start passes, the 513th refuses the
  // text.
  for (int64_t i = 0; i < length; ++i) {
    if (text[i] == '=' && ++equals > kMaxPresetXmlAttributes) return false;
    if (text[i] != '<') continue;
    if (i + 1 < length && text[i + 1] == '/') continue;
    if (++starts > kMaxPresetXmlElements) return false;
  }
  return true;
}

// The first child with the name, when it is an element.
const TiXmlElement* ChildElement(const TiXmlNode* parent, const char* name) {
  const TiXmlNode* node = parent ? parent->FirstChild(name) : nullptr;
  return node ? node->ToElement() : nullptr;
}

bool ElementTextEquals(const TiXmlElement* element, const char* expected) {
  const char* text = element ? element->GetText() : nullptr;
  // An element without text gives null here and matches nothing, even an empty expected text.
  return text && std::strcmp(text, OrEmpty(expected)) == 0;
}

bool IsAcceptedPluginName(const TiXmlElement* element, const plugfw::IPluginBase& plugin,
                          const char* const* alternativeNames) {
  const char* text = element ? element->GetText() : nullptr;
  if (!text) return false;
  if (std::strcmp(text, plugin.GetPluginName()) == 0) return true;
  for (const char* const* name = alternativeNames; name && *name; ++name) {
    if (std::strcmp(text, *name) == 0) return true;
  }
  return false;
}

bool PrepareValues(PresetDocumentContent& content, int count) {
  content.values.Resize(count);
  content.found.Resize(count);
  if (content.values.GetSize() != count || content.found.GetSize() != count) return false;
  for (int i = 0; i < count; ++i) {
    content.values.Get()[i] = 0.0;
    content.found.Get()[i] = 0;
  }
  return true;
}

// The value an element gives: 0 without "val"; false when "val" is not a finite number.
bool ElementValue(const TiXmlElement& element, double* value) {
  *value = 0.0;
  const char* text = element.Attribute("val");
  if (text && !ScanXmlValue(text, value)) return false;
  return std::isfinite(*value);
}

// Every sibling element from the first child of "Parameter" on must be a "Param".
bool CollectParams(const TiXmlNode* parameter, const plugfw::IEditorDelegate& params,
                   PresetDocumentContent& content) {
  // A missing or empty "Parameter" fails, and so does a comment as its first child; comments
  // between later elements are stepped over.
  const TiXmlNode* first = parameter ? parameter->FirstChild() : nullptr;
  const TiXmlElement* element = first ? first->ToElement() : nullptr;
  if (!element) return false;
  for (; element; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), kParamName) != 0) return false;
    const char* name = element->Attribute("name");
    // An element without a name, with an unusable value or for an unknown parameter is skipped, so
    // the rest of the document still counts.
    if (!name || !*name) continue;
    double value = 0.0;
    if (!ElementValue(*element, &value)) continue;
    const int index = FindParamIndexByName(params, name);
    if (index < 0) continue;
    // When two elements name the same parameter the later usable value wins: 0.2 and then 0.7
    // gives 0.7.
    content.values.Get()[index] = value;
    content.found.Get()[index] = 1;
  }
  return true;
}

bool CheckDocument(const TiXmlDocument& doc, const plugfw::IPluginBase& plugin,
                   const char* const* alternativeNames, bool readData,
                   PresetDocumentContent& content) {
  const TiXmlElement* root = ChildElement(&doc, kRootName);
  if (!root) return false;
  if (!ElementTextEquals(ChildElement(root, "PluginVendor"), plugin.GetMakerName())) return false;
  if (!IsAcceptedPluginName(ChildElement(root, "PluginName"), plugin, alternativeNames)) {
    return false;
  }
  // The version has to be present, but its text is not compared.
  if (!ChildElement(root, "PluginVersion")) return false;
  content.hasData = false;
  if (readData) {
    if (const TiXmlElement* data = ChildElement(root, "Data")) {
      content.hasData = true;
      // An empty "Data" element has no text node, so it gives an empty text with hasData set.
      content.data.Set(OrEmpty(data->GetText()));
    }
  }
  const TiXmlElement* preset = ChildElement(root, "Preset");
  // Only the first attribute is looked at, so BuildPresetDocument has to set "name" before any
  // other.
  const TiXmlAttribute* nameAttribute = preset ? preset->FirstAttribute() : nullptr;
  if (!nameAttribute || std::strcmp(nameAttribute->Name(), "name") != 0) return false;
  content.presetName.Set(OrEmpty(nameAttribute->Value()));
  if (!PrepareValues(content, plugin.NParams())) return false;
  return CollectParams(preset->FirstChild("Parameter"), plugin, content);
}

}  // namespace

int FindParamIndexByName(const plugfw::IEditorDelegate& params, const char* name) {
  if (!name) return -1;
  const int count = params.NParams();
  for (int i = 0; i < count; ++i) {
    const plugfw::IParam* param = params.GetParam(i);
    if (param && std::strcmp(param->GetName(), name) == 0) return i;
  }
  return -1;
}

bool BuildPresetDocument(TiXmlDocument& doc, const plugfw::IEditorDelegate& params,
                         const PresetDocumentHeader& header, const double* values,
                         const bool* include) {
  try {
    // TinyXML prints no encoding when it is empty, so the text declares none.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement(kRootName);
    doc.LinkEndChild(root);
    root->SetAttribute("version", "1");
    AppendTextElement(*root, "PluginVendor", header.vendor);
    AppendTextElement(*root, "PluginName", header.pluginName);
    AppendTextElement(*root, "PluginVersion", header.version);
    if (header.writeData) AppendTextElement(*root, "Data", header.data);
    TiXmlElement* preset = new TiXmlElement("Preset");
    root->LinkEndChild(preset);
    preset->SetAttribute("name", OrEmpty(header.presetName));
    TiXmlElement* parameter = new TiXmlElement("Parameter");
    preset->LinkEndChild(parameter);
    AppendParams(*parameter, params, values, include);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool PrintPresetDocument(const TiXmlDocument& doc, plugfw::TextBuffer& text) {
  try {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    if (printer.Size() == 0) return false;
    return text.Set(printer.CStr());
  } catch (const std::exception&) {
    return false;
  }
}

bool ParsePresetText(TiXmlDocument& doc, const char* text, int64_t length, TiXmlEncoding encoding) {
  if (!text || length <= 0 || length > kMaxPresetTextSize) return false;
  if (!HasFewMarkupStarts(text, length)) return false;
  // The parser steps over a multi-byte character as its lead byte announces it, also
  // when the text ends inside it: zeros beyond the terminator catch every such step.
  const size_t size = static_cast<size_t>(length);
  // nothrow because this stands outside the try block, where bad_alloc would reach the caller. A
  // text of 100 bytes takes 116, the last 16 zero.
  std::unique_ptr<char[]> terminated(new (std::nothrow) char[size + kTerminatorBytes]);
  if (!terminated) return false;
  std::memcpy(terminated.get(), text, size);
  std::memset(terminated.get() + size, 0, kTerminatorBytes);
  try {
    // Parse copies what it keeps, so the buffer may go when this returns; Error() alone decides
    // the result.
    doc.Parse(terminated.get(), nullptr, encoding);
    return !doc.Error();
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadPresetDocument(const TiXmlDocument& doc, const plugfw::IPluginBase& plugin,
                        const char* const* alternativeNames, bool readData,
                        PresetDocumentContent& content) {
  try {
    // content can be partly filled when this is false, as the data is set before the preset is
    // checked.
    return CheckDocument(doc, plugin, alternativeNames, readData, content);
  } catch (const std::exception&) {
    return false;
  }
}
