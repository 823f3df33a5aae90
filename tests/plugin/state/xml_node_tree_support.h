// Helpers of the XML node tree tests: an owning handle and walks over the records.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/state/XmlNodeTree.h"

namespace xml_tree_test {

struct TreeRelease {
  void operator()(XmlTree* tree) const { XmlTreeRelease(tree); }
};
using TreePtr = std::unique_ptr<XmlTree, TreeRelease>;

inline TreePtr Parse(const std::string& text, const char* documentName = "doc") {
  return TreePtr(XmlTreeParse(text.c_str(), text.size(), documentName));
}

// The records of a sibling list, in order.
inline std::vector<const XmlTreeNode*> Siblings(const XmlTreeNode* first) {
  std::vector<const XmlTreeNode*> nodes;
  for (const XmlTreeNode* node = first; node; node = node->next) nodes.push_back(node);
  return nodes;
}

inline std::string Text(const char* text) { return text ? text : "<null>"; }

}  // namespace xml_tree_test
