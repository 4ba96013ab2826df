// The shared attribute parsers: names, booleans, values with their two units, colours.
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds the attribute parsers rows of text and small XML elements, and compares both the returned
// flag and the values written. The name parsers leave their output alone on failure, while
// LoadXML_Dimensions sets it to zero, so callers cannot treat the two alike. The element parsers
// take a node from a Doc, which keeps the parsed tree alive for as long as the node is used.
TEST(FrameXMLUtil, NamesMatchWholeTextsIgnoringCase) {
  struct Row {
    bool (*parse)(const char*, int*);
    const char* text;
    bool        ok;
    int         value;
  } rows[] = {
    {StringToFramePoint, "tOpLeFt", true, 0},      {StringToFramePoint, "TOPLEFT", true, 0},
    {StringToFramePoint, "bottomright", true, 8},  {StringToFramePoint, "TOP_LEFT", false, -7},
    {StringToFramePoint, "TOPLEFTX", false, -7},   {StringToFramePoint, nullptr, false, -7},
    {StringToDrawLayer, "highlight", true, 4},     {StringToDrawLayer, "Artwork", true, 2},
    {StringToBlendMode, "AlphaKey", true, 1},      {StringToBlendMode, "MOD", false, -7},
    {StringToJustify, "middle", true, 0x10},       {StringToJustify, "RIGHT", true, 0x04},
  };
  for (const Row& row : rows) {
    // -7 is none of the expected results, so finding it afterwards proves that a failed parse
    // wrote nothing.
    int value = -7;
    EXPECT_EQ(row.parse(row.text, &value), row.ok) << (row.text ? row.text : "null");
    EXPECT_EQ(value, row.value) << (row.text ? row.text : "null");
  }
}

TEST(FrameXMLUtil, BooleansAreTrueOrANonZeroLeadingInteger) {
  struct Row {
    const char* text;
    bool        value;
  } rows[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"-3", true}, {"12abc", true}, {"false", false},
              {"0", false},   {"yes", false}, {" 1", false}, {"", false}, {"-", false}, {"00", false}, {nullptr, false}};
  // "12abc" counts as 12 and "00" as 0. Leading blanks are not skipped, so " 1" has no leading
  // integer and is false, like "-" and null.
  for (const Row& row : rows)
    EXPECT_EQ(StringToBOOL(row.text), row.value) << (row.text ? row.text : "null");
}

// Owns the tree and frees it at scope end, so a Doc must not be copied and must outlive its nodes.
// Root needs text that parses.
struct Doc {
  explicit Doc(const std::string& text) : tree(XMLTree_Parse(text.data(), text.size())) {}
  ~Doc() { XMLTree_Free(tree); }
  XMLNode* Root() { return tree->GetRoot(); }
  XMLTree* tree;
};

TEST(FrameXMLUtil, ValuesReadTheFirstChildInPixelsOrPlainNumbers) {
  CStatus status;
  float   x = -1, y = -1;
  // A pixel is 0.8 / 1024 = 0.00078125 units on both axes: 512 gives 0.4 and 384 gives 0.3. The
  // Rel form passes its numbers through unscaled.
  Doc abs("<Size><AbsDimension x=\"512\" y=\"384\"/></Size>");
  EXPECT_TRUE(LoadXML_Dimensions(abs.Root(), &x, &y, &status));
  EXPECT_FLOAT_EQ(x, 0.4f);
  EXPECT_FLOAT_EQ(y, 0.3f);
  Doc rel("<Size><RelDimension x=\"512\" y=\"384\"/></Size>");
  EXPECT_TRUE(LoadXML_Dimensions(rel.Root(), &x, &y, &status));
  EXPECT_EQ(x, 512.0f);
  EXPECT_EQ(y, 384.0f);
  EXPECT_TRUE(status.IsEmpty());

  Doc empty("<Size/>");
  EXPECT_FALSE(LoadXML_Dimensions(empty.Root(), &x, &y, &status));
  EXPECT_EQ(x, 0.0f);
  Doc wrong("<Offset><AbsValue val=\"3\"/></Offset>");
  EXPECT_FALSE(LoadXML_Dimensions(wrong.Root(), &x, &y, &status));
  ASSERT_NE(status.Head(), nullptr);
  EXPECT_STREQ(status.Head()->text, "No child node in element: Size");
  EXPECT_STREQ(status.Next(status.Head())->text, "Unknown child node in Offset element: AbsValue");

  float v = -1, l, r, t, b;
  Doc value("<W><AbsValue/></W>");
  EXPECT_TRUE(LoadXML_Value(value.Root(), &v, &status));
  EXPECT_EQ(v, 0.0f);
  Doc insets("<I><RelInset left=\"1\" right=\"2\" top=\"3\" bottom=\"4\"/></I>");
  EXPECT_TRUE(LoadXML_Insets(insets.Root(), &l, &r, &t, &b, &status));
  // Each side fills its own decimal digit, 1 + 20 + 300 + 4000, so two swapped sides would change
  // the sum.
  EXPECT_EQ(l + 10 * r + 100 * t + 1000 * b, 4321.0f);
}

TEST(FrameXMLUtil, ColoursAreClampedRoundedAndPackedAsBGRA) {
  struct Row {
    const char* element;
    uint32_t    packed;
  } rows[] = {
    {"<C r=\"2\"/>", 0xFFFF0000u},  {"<C a=\"0.5\"/>", 0x80000000u},
    {"<C r=\"-1\" g=\"0.2\" b=\"1\" a=\"1\"/>", 0xFF0033FFu}, {"<C r=\"\" a=\"\"/>", 0xFF000000u},
  };
  CStatus status;
  // Missing or empty colour parts count as 0, but alpha as 1. Values are clamped to 0..1 and
  // rounded: 0.5 * 255 = 127.5 becomes 0x80, and 0.2 * 255 = 51 is 0x33.
  for (const Row& row : rows) {
    Doc doc(row.element);
    NQuillan::CImVector color;
    EXPECT_TRUE(LoadXML_Color(doc.Root(), &color, &status));
    EXPECT_EQ(color.Packed(), row.packed) << row.element;
  }
}

}  // namespace
