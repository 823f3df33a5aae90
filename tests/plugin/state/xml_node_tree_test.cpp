// The XML node tree: records built from a parsed text, attribute lookups and heap strings.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include "xml_node_tree_support.h"

namespace xml_tree_test {
namespace {

// Checks the tree that XmlTreeParse builds from a text: its records and their order, the texts it
// refuses, attribute lookup and heap strings. A TreePtr owns a tree and releases it through
// XmlTreeRelease, while record pointers, such as those Siblings collects, are borrowed and end
// with the tree. Strings from XmlTreeGetAttribute and XmlStringDup are separate allocations that
// go back through XmlStringFree. The attribute tests share one parsed element, which their fixture
// builds anew for each test.
TEST(XmlNodeTreeParse, BuildsElementsAttributesTextsAndOtherNodesInDocumentOrder) {
  const TreePtr tree = Parse(
      "<?xml version=\"1.0\"?>\n"
      "<root a=\"1\" B='two'>hello<child/><!-- note --><x>y</x><![CDATA[<raw>]]></root>");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->document, nullptr);
  EXPECT_EQ(tree->kind, XmlTreeNode::kOther);
  EXPECT_EQ(tree->attributes, nullptr);
  EXPECT_EQ(tree->next, nullptr);

  const std::vector<const XmlTreeNode*> top = Siblings(XmlTreeFirstChild(tree.get()));
  // The line break between the declaration and the root yields no text record, so the top list has
  // exactly two entries.
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]->kind, XmlTreeNode::kOther);  // the declaration
  EXPECT_EQ(top[0]->firstChild, nullptr);
  const XmlTreeNode* root = top[1];
  EXPECT_EQ(root->kind, XmlTreeNode::kElement);
  EXPECT_STREQ(root->name, "root");
  // An element carries no value of its own; its text hangs below it as a text record.
  EXPECT_EQ(root->value, nullptr);

  const std::vector<const XmlTreeNode*> attributes = Siblings(root->attributes);
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_STREQ(attributes[0]->name, "a");
  EXPECT_STREQ(attributes[0]->value, "1");
  EXPECT_STREQ(attributes[1]->name, "B");
  EXPECT_STREQ(attributes[1]->value, "two");

  const std::vector<const XmlTreeNode*> children = Siblings(XmlTreeFirstChild(root));
  ASSERT_EQ(children.size(), 5u);
  EXPECT_EQ(children[0]->kind, XmlTreeNode::kText);
  EXPECT_STREQ(children[0]->value, "hello");
  EXPECT_EQ(children[0]->name, nullptr);
  EXPECT_EQ(children[1]->kind, XmlTreeNode::kElement);
  EXPECT_STREQ(children[1]->name, "child");
  EXPECT_EQ(children[1]->firstChild, nullptr);
  EXPECT_EQ(children[2]->kind, XmlTreeNode::kOther);  // the comment keeps its place
  EXPECT_STREQ(children[3]->name, "x");
  ASSERT_NE(children[3]->firstChild, nullptr);
  EXPECT_STREQ(children[3]->firstChild->value, "y");
  EXPECT_EQ(children[4]->kind, XmlTreeNode::kText);  // CDATA is text
  EXPECT_STREQ(children[4]->value, "<raw>");
}

TEST(XmlNodeTreeParse, CommentsAndUnknownMarkupBetweenElementsKeepTheSiblingChain) {
  const TreePtr tree = Parse("<r><a/><!--c--><b/><!DOCTYPE d><c/></r>");
  ASSERT_NE(tree, nullptr);
  const std::vector<const XmlTreeNode*> children = Siblings(tree->firstChild->firstChild);
  ASSERT_EQ(children.size(), 5u);
  // The comment and the DOCTYPE both become kOther records with a null name. Dropping either one
  // would move "c" from index 4 to index 3.
  const int kinds[] = {XmlTreeNode::kElement, XmlTreeNode::kOther, XmlTreeNode::kElement,
                       XmlTreeNode::kOther, XmlTreeNode::kElement};
  const char* names[] = {"a", nullptr, "b", nullptr, "c"};
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i]->kind, kinds[i]) << i;
    // Text turns a null name into "<null>", so nulls compare by content and no std::string is
    // built from a null pointer.
    EXPECT_EQ(Text(children[i]->name), Text(names[i])) << i;
  }
}

TEST(XmlNodeTreeParse, DocumentTakesTheGivenName) {
  const TreePtr named = Parse("<a/>", "presets.xml");
  ASSERT_NE(named, nullptr);
  EXPECT_STREQ(named->document->Value(), "presets.xml");
  // A null name is accepted and gives the document an empty name, not a null one.
  const TreePtr unnamed = Parse("<a/>", nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_STREQ(unnamed->document->Value(), "");
}

TEST(XmlNodeTreeParse, TextMustEndExactlyAtLength) {
  // The array holds 8 characters and a terminator, so 8 is passed as the length while the C string
  // already ends after 3.
  const char embeddedNul[] = "<a>\0</a>";
  EXPECT_EQ(XmlTreeParse(embeddedNul, sizeof(embeddedNul) - 1, "doc"), nullptr);
  const char text[] = "<a></a>";
  EXPECT_EQ(XmlTreeParse(text, sizeof(text) - 2, "doc"), nullptr);  // one short
  EXPECT_EQ(XmlTreeParse(nullptr, 0, "doc"), nullptr);
  // sizeof(text) is 8 with the terminator, so 7 is the length at which text[length] is zero. The
  // call above passed 6, where text[6] is still '>'.
  const TreePtr exact(XmlTreeParse(text, sizeof(text) - 1, "doc"));
  EXPECT_NE(exact, nullptr);
}

TEST(XmlNodeTreeParse, ParseErrorsGiveNull) {
  // A failed parse hands back no partial tree, even when an element had already begun before the
  // error.
  const char* const kBad[] = {
      "",                      // empty document
      "just text",             // no markup at all
      "<a>",                   // no end tag
      "<a></b>",               // wrong end tag
      "<a b=\"1\" b=\"2\"/>",  // the same attribute twice
      "<a b=1\"/>",            // quote inside an unquoted value
      "<a><!-- open",          // comment without end
  };
  for (const char* text : kBad) {
    EXPECT_EQ(Parse(text), nullptr) << text;
  }
}

TEST(XmlNodeTreeParse, TextEndingInsideAMultiByteCharacterIsReadSafely) {
  // The lead bytes announce more bytes than the text has left.
  for (const char* tail : {"\xF0", "\xE2\x82", "\xC3"}) {
    // A declaration without an encoding makes TinyXML read the text as UTF-8, where a lead byte
    // claims its followers: \xF0 announces four bytes although one is left.
    const std::string text = std::string("<?xml version=\"1.0\"?><a>x") + tail;
    EXPECT_EQ(Parse(text), nullptr);
    // Both texts are unfinished, so null is expected for either. They differ in where the end is
    // met: here in an attribute value, above in element text.
    const std::string inValue = std::string("<?xml version=\"1.0\"?><a b=\"") + tail;
    EXPECT_EQ(Parse(inValue), nullptr);
  }
}

TEST(XmlNodeTreeParse, ReleaseTakesNull) { XmlTreeRelease(nullptr); }

TEST(XmlNodeTreeParse, FirstChildOfNullIsNull) { EXPECT_EQ(XmlTreeFirstChild(nullptr), nullptr); }

// ---- Attribute lookups ----

class XmlNodeTreeAttributes : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use element without
  // checking it first.
  void SetUp() override {
    // The parser keeps "a" and "A" as two attributes, since XML names are case-sensitive; only the
    // lookup treats them as one.
    tree = Parse("<e first=\"1\" B=\"upper\" mixedCase=\"m\" a=\"low\" A=\"high\">text</e>");
    ASSERT_NE(tree, nullptr);
    element = tree->firstChild;
  }
  TreePtr tree;
  // Points into tree and is valid only as long as tree holds it.
  const XmlTreeNode* element = nullptr;
};

TEST_F(XmlNodeTreeAttributes, NamesMatchIgnoringLetterCase) {
  struct Case {
    const char* query;
    const char* value;  // null: not found
  };
  // The queries "firs" and "firstx" stand one letter to either side of "first", so a comparison of
  // the common prefix alone would show.
  const Case kCases[] = {
      {"b", "upper"},      {"B", "upper"}, {"MIXEDCASE", "m"},
      {"mixedcase", "m"},  {"a", "low"},  // the first of two names equal but for case
      {"A", "low"},        {"first", "1"}, {"firs", nullptr},
      {"firstx", nullptr}, {"c", nullptr}, {"", nullptr},
  };
  for (const Case& c : kCases) {
    const XmlTreeNode* found = XmlTreeFindAttribute(element, c.query);
    if (!c.value) {
      EXPECT_EQ(found, nullptr) << c.query;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.query;
    EXPECT_STREQ(found->value, c.value) << c.query;
  }
}

TEST_F(XmlNodeTreeAttributes, NullNodeOrNameFindsNothing) {
  EXPECT_EQ(XmlTreeFindAttribute(nullptr, "a"), nullptr);
  EXPECT_EQ(XmlTreeFindAttribute(element, nullptr), nullptr);
  EXPECT_EQ(XmlTreeFindAttribute(element->firstChild, "a"), nullptr);  // a text node
}

TEST_F(XmlNodeTreeAttributes, RecordsWithoutANameAreSkipped) {
  // These records live on the stack and are linked by hand, so they must not reach XmlTreeRelease.
  // The nameless one comes first, so the lookup has to step past it to find "k".
  XmlTreeNode nameless;
  nameless.value = "v";
  XmlTreeNode named;
  named.name = "k";
  named.value = "found";
  nameless.next = &named;
  XmlTreeNode owner;
  owner.attributes = &nameless;
  const XmlTreeNode* found = XmlTreeFindAttribute(&owner, "K");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->value, "found");
}

TEST_F(XmlNodeTreeAttributes, GetAttributeReturnsAHeapCopy) {
  char* value = XmlTreeGetAttribute(element, "mixedCASE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "m");
  // An address other than the record's own value shows that the caller may free the copy without
  // touching the tree.
  EXPECT_NE(value, XmlTreeFindAttribute(element, "mixedCase")->value);
  XmlStringFree(value);
  EXPECT_EQ(XmlTreeGetAttribute(element, "missing"), nullptr);
  EXPECT_EQ(XmlTreeGetAttribute(nullptr, "a"), nullptr);
}

TEST_F(XmlNodeTreeAttributes, CopiesOutliveTheTree) {
  char* value = XmlTreeGetAttribute(element, "b");
  // The records are freed here and element dangles from now on, so value must be readable from its
  // own memory.
  tree.reset();
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "upper");
  XmlStringFree(value);
}

// ---- Heap strings ----

TEST(XmlNodeTreeStrings, DupCopiesTheTextAndZeroFillsToTheLargerLength) {
  struct Case {
    const char* text;
    size_t length;
    // The size is the larger of text length and requested length, plus one: "ab" with 5 gives 6
    // bytes, "abcdef" with 2 gives 7.
    std::vector<char> bytes;  // every byte of the result, terminator included
  };
  const Case kCases[] = {
      {"abc", 0, {'a', 'b', 'c', 0}},
      {"abc", 3, {'a', 'b', 'c', 0}},
      {"ab", 5, {'a', 'b', 0, 0, 0, 0}},
      {"abcdef", 2, {'a', 'b', 'c', 'd', 'e', 'f', 0}},  // the whole text is kept
      {"", 2, {0, 0, 0}},
      {nullptr, 2, {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    char* copy = XmlStringDup(c.text, c.length);
    ASSERT_NE(copy, nullptr);
    // Comparing raw bytes instead of C strings also checks the zeros behind the first terminator.
    EXPECT_EQ(std::vector<char>(copy, copy + c.bytes.size()), c.bytes) << Text(c.text);
    XmlStringFree(copy);
  }
}

TEST(XmlNodeTreeStrings, DupOfAnImpossibleLengthFails) {
  // The cast gives the largest size_t, and one more byte for the terminator would wrap the size to
  // 0.
  EXPECT_EQ(XmlStringDup("a", static_cast<size_t>(-1)), nullptr);
}

TEST(XmlNodeTreeStrings, FreeTakesNull) { XmlStringFree(nullptr); }

}  // namespace
}  // namespace xml_tree_test
