// The XML tree: text joining and positions, case-insensitive lookups, index getters, and the
// documents it refuses.
#include "FrameXML/XMLTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses short documents from memory and checks the resulting nodes through their text, attributes
// and links. A document that cannot be parsed gives null, so the tests check the tree before
// reading from it. Nodes and their strings are read before XMLTree_Free is called on the tree,
// which each test does once it is finished with it.
XMLTree* Parse(const std::string& text) { return XMLTree_Parse(text.data(), text.size()); }

TEST(XMLTree, TextPiecesAreTrimmedAndJoinedAndChildrenKeepTheirPosition) {
  XMLTree* tree = Parse("<P>Hello<A>link</A>world</P>");
  ASSERT_NE(tree, nullptr);
  XMLNode* p = tree->GetRoot();
  EXPECT_STREQ(p->GetText(), "Hello world");
  XMLNode* a = p->GetFirstChild();
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->GetText(), "link");
  // The position is the length of the parent's text gathered before the child: "Hello" is 5. The
  // blank that joins "world" comes later and is not counted.
  EXPECT_EQ(a->GetTextPosition(), 5u);
  EXPECT_EQ(a->GetParent(), p);
  EXPECT_EQ(a->GetNextSibling(), nullptr);
  XMLTree_Free(tree);

  tree = Parse("<S>\n    x = 1\n\t  y = 2  \r\n   &amp; z\n</S>");
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(tree->GetRoot()->GetText(), "x = 1 y = 2 & z");
  XMLTree_Free(tree);
}

// Script source (Script elements and the handlers under Scripts) keeps its line ends and is
// trimmed only at its ends; every other element, Scripts itself included, joins its pieces.
TEST(XMLTree, ScriptTextKeepsItsLineEnds) {
  // Joining the pieces would give "-- note a = 1", turning the whole script into a comment. The
  // indentation of the second line stays because only the outer ends are trimmed, and the entity
  // does not split the text.
  XMLTree* tree = Parse("<Ui><Script>\n  -- note\n  a = 1 &lt; 2\n</Script><Frame><Scripts>\n"
                        "<OnClick>\n  -- c\n  b()\n</OnClick></Scripts><Size>\n x\n y\n</Size></Frame></Ui>");
  ASSERT_NE(tree, nullptr);
  XMLNode* script = tree->GetRoot()->GetChildByName("script");
  ASSERT_NE(script, nullptr);
  EXPECT_STREQ(script->GetText(), "-- note\n  a = 1 < 2");
  XMLNode* frame   = tree->GetRoot()->GetChildByName("Frame");
  XMLNode* scripts = frame->GetChildByName("Scripts");
  // The blanks and line ends between child elements are not text: the result is null, not an empty
  // string.
  EXPECT_EQ(scripts->GetText(), nullptr);
  EXPECT_STREQ(scripts->GetChildByName("OnClick")->GetText(), "-- c\n  b()");
  EXPECT_STREQ(frame->GetChildByName("Size")->GetText(), "x y");
  XMLTree_Free(tree);

  tree = Parse("<Script> \n\t </Script>");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetRoot()->GetText(), nullptr);
  XMLTree_Free(tree);
}

TEST(XMLTree, LookupsIgnoreCaseAndIndexGettersStayInRange) {
  XMLTree* tree = Parse("<?xml version=\"1.0\"?><!-- c --><Ui><!-- c --><Frame Name=\"a\" b=\"2\"/><?pi x?>"
                        "<frame name=\"second\"/></Ui>");
  ASSERT_NE(tree, nullptr);
  XMLNode* ui = tree->GetRoot();
  EXPECT_EQ(ui->GetText(), nullptr);
  // Two children match this name; the lookup returns the first in document order.
  XMLNode* frame = ui->GetChildByName("FRAME");
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->GetAttributeByName("name"), "a");
  EXPECT_EQ(frame->GetAttributeByName("missing"), nullptr);
  EXPECT_EQ(frame->GetAttributeCount(), 2);
  EXPECT_STREQ(frame->GetAttributeName(1), "b");
  EXPECT_STREQ(frame->GetAttributeValue(0), "a");
  // With two attributes the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 1000}) {
    EXPECT_EQ(frame->GetAttributeName(index), nullptr) << index;
    EXPECT_EQ(frame->GetAttributeValue(index), nullptr) << index;
  }
  ASSERT_NE(frame->GetNextSibling(), nullptr);   // the comment and the instruction left no node
  EXPECT_STREQ(frame->GetNextSibling()->GetAttributeByName("NAME"), "second");
  XMLTree_Free(tree);
}

TEST(XMLTree, MalformedAndTooDeepDocumentsGiveNull) {
  // Besides broken tags, this covers a repeated attribute, text without an element, two roots and
  // an empty document.
  const char* bad[] = {"", "<a>", "<a></b>", "<a x='1' x='2'/>", "text", "<a/><b/>"};
  for (const char* text : bad)
    EXPECT_EQ(Parse(text), nullptr) << text;

  auto nested = [](uint32_t depth) {
    std::string text;
    for (uint32_t i = 0; i < depth; ++i)
      text += "<e>";
    for (uint32_t i = 0; i < depth; ++i)
      text += "</e>";
    return text;
  };
  // The limit is inclusive and counts the root as level 1: exactly XMLTREE_MAXDEPTH nested
  // elements still parse, and one more is refused.
  XMLTree* deepest = Parse(nested(XMLTREE_MAXDEPTH));
  EXPECT_NE(deepest, nullptr);
  XMLTree_Free(deepest);
  EXPECT_EQ(Parse(nested(XMLTREE_MAXDEPTH + 1)), nullptr);
}

TEST(XMLTree, LargeTextsAndManyNodesSurviveBlockBoundaries) {
  // One attribute value of 200000 characters and 5000 small nodes strain storage in both ways,
  // with one huge string and with many little ones.
  std::string big(200000, 'x');
  std::string text = "<r a=\"" + big + "\">";
  for (int i = 0; i < 5000; ++i)
    text += "<c i=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "</c>";
  text += "</r>";
  XMLTree* tree = Parse(text);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(std::string(tree->GetRoot()->GetAttributeByName("a")), big);
  int count = 0;
  // The count doubles as the expected number in each text, so a lost, repeated or reordered child
  // fails at the place where it happens.
  for (XMLNode* c = tree->GetRoot()->GetFirstChild(); c; c = c->GetNextSibling(), ++count)
    ASSERT_EQ(std::string(c->GetText()), "t" + std::to_string(count));
  EXPECT_EQ(count, 5000);
  XMLTree_Free(tree);
}

}  // namespace
