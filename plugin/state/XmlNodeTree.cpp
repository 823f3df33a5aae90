#include "plugin/state/XmlNodeTree.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "framework/AsciiCase.h"

namespace {

// Zero bytes after the copy handed to the parser: it may step up to three bytes past
// the end of a text that ends inside a multi-byte character.
constexpr size_t kTerminatorBytes = 16;
// Longest text taken, so the copy and its zeros stay addressable by an int.
constexpr size_t kMaxTextLength = 0x7FFFFFFF - kTerminatorBytes;

bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsHighByte(unsigned char c) { return c >= 0x80; }
// A byte the parser takes as part of a name (it counts every byte from 0x7F up).
bool IsNameByte(unsigned char c) {
  return IsAsciiLetter(c) || IsDecimalDigit(c) || c == '_' || c == '-' || c == '.' || c == ':' ||
         c >= 0x7F;
}

// An upper bound of the element nesting the parser reaches on a text. The scan reads
// the text token by token as the parser does. Wherever it cannot be sure how the parser
// reads a token (bytes whose reading depends on the encoding or the locale, numeric
// entities that are not plain, malformed markup), it stops following and counts every
// later '<' that may start an element as one more level.
class NestingScan {
 public:
  NestingScan(const char* text, size_t length)
      : mText(reinterpret_cast<const unsigned char*>(text)), mEnd(length) {}

  // The bound, or limit + 1 for anything above the limit.
  int Bound(int limit) {
    size_t i = StartsWith(0, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < mEnd && mDeepest <= limit) {
      const size_t tokenStart = i;
      const int depthBefore = mDepth;
      const bool followed = mDepth == 0 ? TopLevelStep(i) : ContentStep(i);
      if (!followed) {
        const int bound = std::max(depthBefore + CountElementStarts(tokenStart, limit), mDeepest);
        return std::min(bound, limit + 1);
      }
    }
    return std::min(mDeepest, limit + 1);
  }

 private:
  unsigned char At(size_t i) const { return i < mEnd ? mText[i] : 0; }

  bool StartsWith(size_t i, const char* literal) const {
    const size_t length = std::strlen(literal);
    return i + length <= mEnd && std::memcmp(mText + i, literal, length) == 0;
  }
  bool StartsWithIgnoringCase(size_t i, const char* literal) const {
    for (size_t k = 0; literal[k]; ++k) {
      if (plugfw::AsciiToLower(static_cast<char>(At(i + k))) != literal[k]) return false;
    }
    return true;
  }

  // Later '<' not followed by '/', '!' or '?', counted until the count passes the limit.
  int CountElementStarts(size_t from, int limit) const {
    int count = 0;
    for (size_t i = from; i < mEnd && count <= limit; ++i) {
      if (mText[i] != '<') continue;
      const unsigned char next = At(i + 1);
      if (next != '/' && next != '!' && next != '?') ++count;
    }
    return count;
  }

  // Bytes of the character at i inside text, attribute values, comments and other
  // markup, read the same way in every encoding and locale; 0 when that is not sure.
  size_t UnitLength(size_t i) const {
    const unsigned char c = mText[i];
    if (c == '&' && At(i + 1) == '#') return NumericEntityLength(i);
    if (!IsHighByte(c)) return 1;
    // A lead byte taken as white space is read alone, its followers as characters.
    if (std::isspace(c)) return 0;
    const size_t length = TiXmlBase::utf8ByteTable[c] > 1 ? TiXmlBase::utf8ByteTable[c] : 1;
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= mEnd) return mEnd - i;
      if (!IsHighByte(mText[i + k])) return 0;
    }
    return length;
  }

  // "&#" digits ";" or "&#x" hex digits ";"; 0 for anything else.
  size_t NumericEntityLength(size_t i) const {
    const bool hex = At(i + 2) == 'x';
    size_t k = i + (hex ? 3 : 2);
    const size_t firstDigit = k;
    while (k < mEnd && (hex ? IsHexDigit(mText[k]) : IsDecimalDigit(mText[k]))) ++k;
    if (k == firstDigit || At(k) != ';') return 0;
    return k + 1 - i;
  }

  // Moves i past the first occurrence of the terminator, read unit by unit; to the end
  // when there is none. False when a unit is not sure.
  bool SkipPast(size_t& i, const char* terminator) {
    const size_t length = std::strlen(terminator);
    while (i < mEnd) {
      if (StartsWith(i, terminator)) {
        i += length;
        return true;
      }
      const size_t unit = UnitLength(i);
      if (unit == 0) return false;
      i += unit;
    }
    return true;
  }

  // ASCII white space only: other bytes the parser may skip depend on encoding and locale.
  bool SkipSpace(size_t& i) const {
    while (i < mEnd && IsAsciiSpace(mText[i])) ++i;
    return i >= mEnd || !IsHighByte(mText[i]);
  }

  bool TopLevelStep(size_t& i) {
    if (IsAsciiSpace(mText[i])) {
      ++i;
      return true;
    }
    if (mText[i] != '<') return false;
    // At the top level an end tag is unknown markup.
    if (StartsWith(i, "</")) return SkipPast(++i, ">");
    return Markup(i);
  }

  bool ContentStep(size_t& i) {
    if (mText[i] != '<') return SkipText(i);
    if (StartsWith(i, "</")) return EndTag(i);
    return Markup(i);
  }

  bool SkipText(size_t& i) {
    while (i < mEnd && mText[i] != '<') {
      const size_t unit = UnitLength(i);
      if (unit == 0) return false;
      i += unit;
    }
    return true;
  }

  bool Markup(size_t& i) {
    if (StartsWithIgnoringCase(i, "<?xml")) return Declaration(i);
    if (StartsWith(i, "<!--")) return SkipPast(i += 4, "-->");
    if (StartsWith(i, "<![CDATA[")) return SkipPast(i += 9, "]]>");
    const unsigned char next = At(i + 1);
    if (IsAsciiLetter(next) || next == '_') return StartTag(i);
    if (next >= 0x7F) return false;
    return SkipPast(++i, ">");
  }

  bool StartTag(size_t& i) {
    const size_t nameStart = ++i;
    while (i < mEnd && IsNameByte(mText[i])) ++i;
    mOpen.push_back({nameStart, i - nameStart});
    if (++mDepth > mDeepest) mDeepest = mDepth;
    while (i < mEnd) {
      if (!SkipSpace(i)) return false;
      if (i >= mEnd) return true;
      if (mText[i] == '/') {
        if (At(i + 1) != '>') return false;
        i += 2;
        Close();
        return true;
      }
      if (mText[i] == '>') {
        ++i;
        return true;
      }
      if (!Attribute(i)) return false;
    }
    return true;
  }

  bool Attribute(size_t& i) {
    if (!IsAsciiLetter(mText[i]) && mText[i] != '_') return false;
    while (i < mEnd && IsNameByte(mText[i])) ++i;
    if (!SkipSpace(i) || At(i) != '=') return false;
    ++i;
    if (!SkipSpace(i)) return false;
    const unsigned char quote = At(i);
    if (quote == '"' || quote == '\'') {
      const char terminator[2] = {static_cast<char>(quote), '\0'};
      return SkipPast(++i, terminator);
    }
    while (i < mEnd && !IsAsciiSpace(mText[i]) && mText[i] != '>') {
      const unsigned char c = mText[i];
      if (c == '/' || c == '"' || c == '\'' || IsHighByte(c)) return false;
      ++i;
    }
    return true;
  }

  bool EndTag(size_t& i) {
    if (mOpen.empty()) return false;
    const OpenName name = mOpen.back();
    if (i + 2 + name.length > mEnd ||
        std::memcmp(mText + i + 2, mText + name.start, name.length) != 0) {
      return false;
    }
    i += 2 + name.length;
    if (!SkipSpace(i) || At(i) != '>') return false;
    ++i;
    Close();
    return true;
  }

  // "<?xml" and its version, encoding and standalone attributes; other words are
  // stepped over up to white space or '>'.
  bool Declaration(size_t& i) {
    i += 5;
    while (i < mEnd) {
      if (mText[i] == '>') {
        ++i;
        return true;
      }
      if (!SkipSpace(i)) return false;
      if (StartsWithIgnoringCase(i, "version") || StartsWithIgnoringCase(i, "encoding") ||
          StartsWithIgnoringCase(i, "standalone")) {
        if (!Attribute(i)) return false;
        continue;
      }
      while (i < mEnd && mText[i] != '>' && !IsAsciiSpace(mText[i])) {
        if (IsHighByte(mText[i])) return false;
        ++i;
      }
    }
    return true;
  }

  void Close() {
    mOpen.pop_back();
    --mDepth;
  }

  struct OpenName {
    size_t start;
    size_t length;
  };

  const unsigned char* mText;
  size_t mEnd;
  int mDepth = 0;
  int mDeepest = 0;
  std::vector<OpenName> mOpen;
};

// ---- Records ----

void FreeAttributes(XmlTreeNode* attribute) {
  while (attribute) {
    XmlTreeNode* next = attribute->next;
    delete attribute;
    attribute = next;
  }
}

// Frees a sibling list and everything below it without recursion: each node's children
// are moved to the front of the list still to free.
void FreeRecordList(XmlTreeNode* first) {
  XmlTreeNode* pending = first;
  while (pending) {
    XmlTreeNode* node = pending;
    pending = node->next;
    if (XmlTreeNode* child = node->firstChild) {
      XmlTreeNode* last = child;
      while (last->next) last = last->next;
      last->next = pending;
      pending = child;
    }
    FreeAttributes(node->attributes);
    delete node;
  }
}

// The record of one library node: kind, name or text, attributes; no links yet.
XmlTreeNode* MakeNodeRecord(const TiXmlNode& node) {
  XmlTreeNode* record = new (std::nothrow) XmlTreeNode();
  if (!record) return nullptr;
  if (const TiXmlElement* element = node.ToElement()) {
    record->kind = XmlTreeNode::kElement;
    record->name = element->Value();
    XmlTreeNode** link = &record->attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      XmlTreeNode* attribute = new (std::nothrow) XmlTreeNode();
      if (!attribute) {
        FreeAttributes(record->attributes);
        delete record;
        return nullptr;
      }
      attribute->name = a->Name();
      attribute->value = a->Value();
      *link = attribute;
      link = &attribute->next;
    }
  } else if (const TiXmlText* text = node.ToText()) {
    record->kind = XmlTreeNode::kText;
    record->value = text->Value();
  }
  return record;
}

// Builds the records of every node of the document in document order, without
// recursion: a node with children keeps its record in the library node's user data
// until the walk climbs back past it. Every record is linked into the tree as soon as it
// exists, so a failed build is freed with the tree. False when memory runs out.
bool BuildRecords(TiXmlDocument& doc, XmlTree& tree) {
  TiXmlNode* node = doc.FirstChild();
  XmlTreeNode** link = &tree.firstChild;
  while (node) {
    XmlTreeNode* record = MakeNodeRecord(*node);
    if (!record) return false;
    *link = record;
    if (TiXmlNode* child = node->FirstChild()) {
      node->SetUserData(record);
      link = &record->firstChild;
      node = child;
      continue;
    }
    XmlTreeNode* last = record;
    while (!node->NextSibling()) {
      node = node->Parent();
      if (!node || node == &doc) return true;
      last = static_cast<XmlTreeNode*>(node->GetUserData());
      node->SetUserData(nullptr);
    }
    link = &last->next;
    node = node->NextSibling();
  }
  return true;
}

// Parses a NUL-padded copy of the text; null on a parse error.
std::unique_ptr<TiXmlDocument> ParseDocument(const char* text, size_t length,
                                             const char* documentName) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[length + kTerminatorBytes]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), text, length);
  std::memset(copy.get() + length, 0, kTerminatorBytes);
  try {
    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument(documentName ? documentName : ""));
    doc->Parse(copy.get(), nullptr, TIXML_DEFAULT_ENCODING);
    if (doc->Error()) return nullptr;
    return doc;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool NamesMatch(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (plugfw::AsciiToLower(*a) != plugfw::AsciiToLower(*b)) return false;
  }
  return *a == *b;
}

char* CopyToHeap(const char* text, size_t textLength, size_t size) {
  char* copy = static_cast<char*>(std::malloc(size));
  if (!copy) return nullptr;
  std::memcpy(copy, text, textLength);
  std::memset(copy + textLength, 0, size - textLength);
  return copy;
}

}  // namespace

int XmlTextNestingBound(const char* text, size_t length, int limit) {
  if (limit < 0) limit = 0;
  if (!text) return 0;
  try {
    NestingScan scan(text, length);
    return scan.Bound(limit);
  } catch (const std::exception&) {
    return limit + 1;
  }
}

XmlTree* XmlTreeParse(const char* text, size_t length, const char* documentName) {
  if (!text || length > kMaxTextLength) return nullptr;
  if (text[length] != '\0' || std::memchr(text, '\0', length)) return nullptr;
  if (XmlTextNestingBound(text, length, kMaxXmlTreeDepth) > kMaxXmlTreeDepth) return nullptr;
  std::unique_ptr<TiXmlDocument> doc = ParseDocument(text, length, documentName);
  if (!doc) return nullptr;
  XmlTree* tree = new (std::nothrow) XmlTree();
  if (!tree) return nullptr;
  tree->document = doc.release();
  if (!BuildRecords(*tree->document, *tree)) {
    XmlTreeRelease(tree);
    return nullptr;
  }
  return tree;
}

void XmlTreeRelease(XmlTree* tree) {
  if (!tree) return;
  FreeRecordList(tree->firstChild);
  FreeAttributes(tree->attributes);
  delete tree->document;
  tree->document = nullptr;
  tree->firstChild = nullptr;
  delete tree;
}

const XmlTreeNode* XmlTreeFirstChild(const XmlTreeNode* node) {
  return node ? node->firstChild : nullptr;
}

const XmlTreeNode* XmlTreeFindAttribute(const XmlTreeNode* node, const char* name) {
  if (!node || !name || !*name) return nullptr;
  for (const XmlTreeNode* attribute = node->attributes; attribute; attribute = attribute->next) {
    if (attribute->name && NamesMatch(attribute->name, name)) return attribute;
  }
  return nullptr;
}

char* XmlTreeGetAttribute(const XmlTreeNode* node, const char* name) {
  const XmlTreeNode* attribute = XmlTreeFindAttribute(node, name);
  if (!attribute) return nullptr;
  const char* value = attribute->value ? attribute->value : "";
  const size_t length = std::strlen(value);
  return CopyToHeap(value, length, length + 1);
}

char* XmlStringDup(const char* text, size_t length) {
  if (!text) text = "";
  const size_t textLength = std::strlen(text);
  const size_t n = length > textLength ? length : textLength;
  if (n == static_cast<size_t>(-1)) return nullptr;
  return CopyToHeap(text, textLength, n + 1);
}

void XmlStringFree(void* text) { std::free(text); }
