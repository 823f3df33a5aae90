// A parsed XML text as a tree of plain records: elements with their attributes, text
// nodes and the other nodes, linked by first-child and next-sibling pointers.
#pragma once

#include <cstddef>
#include <cstdint>

class TiXmlDocument;

// One node, attribute or tree; fields not set are zero. Texts belong to the document.
struct XmlTreeNode {
  static constexpr int32_t kOther = 0;  // comment, declaration, unknown markup
  static constexpr int32_t kElement = 1;
  static constexpr int32_t kText = 2;

  TiXmlDocument* document = nullptr;  // tree records only
  int32_t kind = kOther;
  const char* name = nullptr;   // element or attribute name
  const char* value = nullptr;  // text of a text node, value of an attribute
  XmlTreeNode* attributes = nullptr;
  XmlTreeNode* firstChild = nullptr;  // in a tree record: the document's first node
  XmlTreeNode* next = nullptr;        // next sibling, or next attribute
};

// The handle of a parsed document: document and first child set.
struct XmlTree : XmlTreeNode {};

// Deepest element nesting a text may have; deeper texts are refused before the parser
// (which recurses once per level) sees them.
constexpr int kMaxXmlTreeDepth = 256;

// An upper bound of the element nesting the parser reaches on text[0..length), up to
// limit + 1 (which stands for any nesting above the limit). XmlTreeParse refuses texts
// whose bound passes kMaxXmlTreeDepth.
int XmlTextNestingBound(const char* text, size_t length, int limit);

// Parses text[0..length), which must be NUL-terminated at length with no NUL before.
// Null for such a text that is not, for a parse error, for nesting deeper than
// kMaxXmlTreeDepth, and when memory runs out. documentName may be null ("").
XmlTree* XmlTreeParse(const char* text, size_t length, const char* documentName);

// Frees the tree: every node and attribute record, the document and the handle itself.
// Nothing for null.
void XmlTreeRelease(XmlTree* tree);

// The first child record; null for a null node.
const XmlTreeNode* XmlTreeFirstChild(const XmlTreeNode* node);

// The node's first attribute whose name equals the name ignoring ASCII letter case;
// null for a null node or name, an empty name, or no match.
const XmlTreeNode* XmlTreeFindAttribute(const XmlTreeNode* node, const char* name);

// A heap copy of the value of the attribute XmlTreeFindAttribute finds, or null; free it
// with XmlStringFree.
char* XmlTreeGetAttribute(const XmlTreeNode* node, const char* name);

// A heap string of n + 1 bytes, n the larger of length and the text's length: the text,
// then zeros up to and including byte n. Null when memory runs out. Free it with
// XmlStringFree.
char* XmlStringDup(const char* text, size_t length);

void XmlStringFree(void* text);
