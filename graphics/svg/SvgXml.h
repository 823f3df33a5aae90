#pragma once
// The small XML reader of the SVG parser: elements and attributes, nothing else.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plugsvg {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // Each returns false to stop reading (the document is then refused).
  virtual bool StartElement(const std::string& name, const Attributes& attributes) = 0;
  virtual bool EndElement(const std::string& name) = 0;
};

// Reads a whole document: comments, processing instructions, a document type without an
// internal subset and character data are passed over (CDATA sections too); entity references
// in attribute values are decoded. Returns false for malformed markup, unbalanced tags, an
// unknown entity, more than one root element, or when the handler refuses.
bool ReadXml(std::string_view text, XmlHandler& handler);

}  // namespace plugsvg
