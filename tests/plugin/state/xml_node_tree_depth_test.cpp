// Nesting and length: the bound that keeps deep texts from the recursive parser, and
// trees so deep or so wide that any recursion over them would overflow the stack.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "xml_node_tree_support.h"

namespace xml_tree_test {
namespace {

std::string Nested(int depth, const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += inner;
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

int Bound(const std::string& text, int limit = 1000) {
  return XmlTextNestingBound(text.c_str(), text.size(), limit);
}

// Element nesting of a library tree, walked without recursion.
int LibraryDepth(const TiXmlNode& root) {
  int deepest = 0;
  int depth = 0;
  const TiXmlNode* node = root.FirstChild();
  while (node) {
    if (node->ToElement() && depth + 1 > deepest) deepest = depth + 1;
    if (node->FirstChild()) {
      ++depth;
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) {
      node = node->Parent();
      --depth;
      if (node == &root) node = nullptr;
    }
    if (node) node = node->NextSibling();
  }
  return deepest;
}

// The deepest nesting the parser reached on the text: every element it began stays
// linked in the document, also when the parse fails.
int ParsedDepth(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.resize(text.size() + 16, '\0');
  TiXmlDocument doc;
  doc.Parse(copy.data(), nullptr, TIXML_DEFAULT_ENCODING);
  return LibraryDepth(doc);
}

TEST(XmlNodeTreeDepth, DeepestAcceptedNestingBuildsAndFrees) {
  const TreePtr tree = Parse(Nested(kMaxXmlTreeDepth, "core"));
  ASSERT_NE(tree, nullptr);
  int depth = 0;
  const XmlTreeNode* node = tree->firstChild;
  for (; node && node->kind == XmlTreeNode::kElement; node = node->firstChild) {
    ++depth;
    EXPECT_EQ(node->next, nullptr);
  }
  EXPECT_EQ(depth, kMaxXmlTreeDepth);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->value, "core");
}

TEST(XmlNodeTreeDepth, OneLevelDeeperIsRefused) {
  EXPECT_EQ(Parse(Nested(kMaxXmlTreeDepth + 1)), nullptr);
}

TEST(XmlNodeTreeDepth, HundredThousandLevelsAreRefusedBeforeParsing) {
  EXPECT_EQ(Parse(Nested(100000)), nullptr);
  // Unclosed and self-closing variants too.
  std::string open;
  for (int i = 0; i < 100000; ++i) open += "<a x='1'>";
  EXPECT_EQ(Parse(open), nullptr);
}

TEST(XmlNodeTreeDepth, MillionSiblingsBuildAndFreeWithoutRecursion) {
  constexpr int kSiblings = 1000000;
  std::string text = "<r>";
  text.reserve(6 * kSiblings + 16);
  for (int i = 0; i < kSiblings; ++i) text += (i % 2 == 0) ? "<a/>" : "<b>t</b>";
  text += "</r>";
  const TreePtr tree = Parse(text);
  ASSERT_NE(tree, nullptr);
  int count = 0;
  int elementsWithText = 0;
  for (const XmlTreeNode* node = tree->firstChild->firstChild; node; node = node->next) {
    ++count;
    if (node->firstChild && node->firstChild->kind == XmlTreeNode::kText) ++elementsWithText;
  }
  EXPECT_EQ(count, kSiblings);
  EXPECT_EQ(elementsWithText, kSiblings / 2);
}

TEST(XmlNodeTreeDepth, ReleaseFreesAMillionLevelsOfRecordsWithoutRecursion) {
  // Deeper than any text the parser is given: the records alone, chained by hand.
  XmlTree* tree = new XmlTree();
  XmlTreeNode** link = &tree->firstChild;
  for (int i = 0; i < 1000000; ++i) {
    XmlTreeNode* node = new XmlTreeNode();
    node->kind = XmlTreeNode::kElement;
    node->attributes = new XmlTreeNode();
    node->next = new XmlTreeNode();
    *link = node;
    link = &node->firstChild;
  }
  XmlTreeRelease(tree);  // a leak or an overflow shows under the sanitizers
}

TEST(XmlNodeTreeDepth, BoundIsExactForTextsItFollows) {
  struct Case {
    const char* text;
    int depth;
  };
  const Case kCases[] = {
      {"", 0},
      {"<a/>", 1},
      {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><a><b/><c>t</c></a>", 2},
      {"\xEF\xBB\xBF<a><b><c/></b></a>", 3},
      {"<a><!-- </a></a> --><b><c/></b></a>", 3},
      {"<a x='/>' y=\"</a>\" z=v><b/></a>", 2},
      {"<a><![CDATA[</a></a>]]><b><c/></b></a>", 3},
      {"<a>caf\xC3\xA9 &#233; &#xE9; &amp; &lt;<b>\xE2\x82\xAC</b></a>", 2},
      {"<a>< b></a>", 1},  // unknown markup, no element
      {"</x><a/>", 1},     // an end tag at the top is unknown markup
      {"<a  \n x = 'v' ></a >", 1},
      {"<a><?xml version='1.0'?><b/></a>", 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Bound(c.text), c.depth) << c.text;
    EXPECT_EQ(ParsedDepth(c.text), c.depth) << c.text;
  }
}

TEST(XmlNodeTreeDepth, CloseTagsTheParserDoesNotSeeDoNotLowerTheBound) {
  // Each text hides "</a>" from the parser, which then reads the next "<b>" one level
  // deeper than a count of end tags would say.
  const char* const kHidden[] = {
      "<a>&#x</a>x1;<b>",                          // entity read up to its 'x'
      "<a>&#</a>#1;<b>",                           // the same in decimal
      "<?xml version='1.0'?><a>\xF0</a><b>",       // a lead byte's followers
      "<?xml version='1.0'?><a x='\xE2</'>a><b>",  // ... inside a value
      "<a><!-- </a> --><b>",                       // a comment
      "<a x='</a>'><b>",                           // an attribute value
      "<a><![CDATA[</a>]]><b>",                    // CDATA
  };
  for (const char* text : kHidden) {
    const int parsed = ParsedDepth(text);
    EXPECT_EQ(parsed, 2) << text;
    EXPECT_GE(Bound(text), parsed) << text;
  }
}

TEST(XmlNodeTreeDepth, HiddenCloseTagsCannotSneakPastTheLimit) {
  // The same tricks repeated: a count of visible end tags would allow this text.
  const char* const kTricks[] = {"&#x</a>x1;", "<!-- </a> -->", "<![CDATA[</a>]]>"};
  for (const char* trick : kTricks) {
    std::string text;
    for (int i = 0; i < kMaxXmlTreeDepth + 1; ++i) text += std::string("<a>") + trick;
    EXPECT_EQ(Bound(text, kMaxXmlTreeDepth), kMaxXmlTreeDepth + 1) << trick;
    EXPECT_EQ(Parse(text), nullptr) << trick;
  }
}

// Random texts from pieces of markup that change how the parser reads what follows.
std::string RandomMarkup(std::mt19937& random) {
  static const char* const kPieces[] = {
      "<a",
      "<b",
      "<a>",
      "<b>",
      "</a>",
      "</b>",
      "</a",
      "/>",
      ">",
      "/",
      " ",
      "\n",
      "=",
      "\"",
      "'",
      "x",
      "1",
      ";",
      "&#",
      "&#x",
      "&amp;",
      "<!--",
      "-->",
      "<![CDATA[",
      "]]>",
      "<?xml",
      "?>",
      "<!",
      "<?",
      "\xC3\xA9",
      "\xF0",
      "\xE2\x82",
      "\xEF\xBB\xBF",
      "version='1.0'",
      " encoding='UTF-8'",
      "<_",
      "<\x80",
      "a=",
      "b='",
      "c=\"",
      "\xC3",
      "<1",
      "&",
      "#",
      "\t",
      "standalone",
      "<a/>",
      "<b x='1'>",
  };
  static const char* const kPrefixes[] = {"", "\xEF\xBB\xBF", "<?xml version='1.0'?>",
                                          "<?xml version='1.0' encoding='latin1'?>"};
  std::uniform_int_distribution<size_t> piece(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
  std::uniform_int_distribution<size_t> prefix(0, sizeof(kPrefixes) / sizeof(kPrefixes[0]) - 1);
  std::uniform_int_distribution<int> count(1, 60);
  std::string text = kPrefixes[prefix(random)];
  for (int n = count(random); n > 0; --n) text += kPieces[piece(random)];
  return text;
}

TEST(XmlNodeTreeDepth, BoundNeverFallsBelowTheParsersNesting) {
  std::mt19937 random(20240224);
  for (int i = 0; i < 50000; ++i) {
    const std::string text = RandomMarkup(random);
    ASSERT_GE(Bound(text), ParsedDepth(text)) << i << ": " << text;
  }
}

}  // namespace
}  // namespace xml_tree_test
