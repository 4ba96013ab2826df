// Escape codes: the tokenizer and its bounds, colours in the vertices, hyperlink records, colour
// changes, gradients, and the strip and end-colour utilities.
#include "GxuFontFixture.h"

#include <algorithm>
#include <cstring>
#include <string>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

class GxuFontCodesTest : public GxuFontFixture {
protected:
  // The colours of the glyphs of a one-line string, one per quad (left-bottom vertex).
  static std::vector<uint32_t> QuadColors(const CGxString* s) {
    std::vector<uint32_t> colors;
    for (uint32_t l = 0; l < s->m_textLines.Count(); ++l) {
      const IGXUTEXTLINE* line = s->m_textLines.Data()[l];
      for (uint32_t p = 0; p < line->m_pages.Count(); ++p)
        for (uint32_t i = 0; i < line->m_pages.Data()[p]->m_colors.Count(); i += 4)
          colors.push_back(line->m_pages.Data()[p]->m_colors.Data()[i].Packed());
    }
    return colors;
  }
};

}  // namespace

TEST(GxuFontParseCode, Tokens) {
  struct Case {
    const char*  text;
    uint32_t     flags;
    uint32_t     allowed;   // 0: the text's length
    EGxuFontCode code;
    uint32_t     length;
    uint32_t     codePoint;
    uint32_t     color;
  };
  const uint32_t bar = '|';
  const Case     cases[] = {
      {"|cff00ff00x", 0, 0, GxuCode_Color, 10, 'c', 0xFF00FF00},
      {"|C8000ff00", 0, 0, GxuCode_Color, 10, 'C', 0xFF00FF00},   // the alpha pair is not used
      {"|cZZ00ff00", 0, 0, GxuCode_Char, 1, bar, 0},               // not hexadecimal: a plain bar
      {"|c 0ff00ff", 0, 0, GxuCode_Char, 1, bar, 0},               // a blank inside a pair
      {"|c+0ff00ff", 0, 0, GxuCode_Char, 1, bar, 0},               // a sign inside a pair
      {"|cff00ff0", 0, 0, GxuCode_Char, 1, bar, 0},                // one digit short
      {"|cff00ff00", 0, 9, GxuCode_Char, 1, bar, 0},               // beyond the bytes allowed
      {"|cff00ff00", EGxStringFlags_NoColorCodes, 0, GxuCode_Char, 1, bar, 0},
      {"|r", 0, 0, GxuCode_ColorRestore, 2, 'r', 0},
      {"|Rx", EGxStringFlags_NoColorCodes, 0, GxuCode_Char, 1, bar, 0},
      {"|n", 0, 0, GxuCode_Newline, 2, 'n', 0},
      {"|N", EGxStringFlags_NoNewlineCodes, 0, GxuCode_Char, 1, bar, 0},
      {"\n", EGxStringFlags_NoNewlineCodes | EGxStringFlags_NoEscapeCodes, 0, GxuCode_Newline, 1, '\n', 0},
      {"||", 0, 0, GxuCode_Bar, 2, bar, 0},
      {"||", 0, 1, GxuCode_Char, 1, bar, 0},
      {"|", 0, 0, GxuCode_Char, 1, bar, 0},
      {"|x", 0, 0, GxuCode_Char, 1, bar, 0},
      {"|Hitem:1|h[x]|h", 0, 0, GxuCode_HyperlinkStart, 10, 'H', 0},
      {"|Hitem:1|h[x]|h", 0, 9, GxuCode_Char, 1, bar, 0},          // the scan stops at the bound
      {"|Hitem:1|h[x]|h", EGxStringFlags_NoHyperlinks, 0, GxuCode_Char, 1, bar, 0},
      {"|H|h", 0, 0, GxuCode_Char, 1, bar, 0},                      // no link data
      {"|Hitem", 0, 0, GxuCode_Char, 1, bar, 0},                    // not closed
      {"|Hitem|x", 0, 0, GxuCode_Char, 1, bar, 0},
      {"|Hitem|h|h", 0, 0, GxuCode_Char, 1, bar, 0},                // no displayed text
      {"|h", 0, 0, GxuCode_HyperlinkEnd, 2, 'h', 0},
      {"|cff00ff00", EGxStringFlags_NoEscapeCodes, 0, GxuCode_Char, 1, bar, 0},
      {"\xC3\xA9", 0, 0, GxuCode_Char, 2, 0xE9, 0},
      {"\xE4\xB8\xAD", 0, 2, GxuCode_Char, 2, 0x4E2D, 0},           // cut by the bytes allowed
      {"\xC3", 0, 0, GxuCode_Char, 1, UTF8_BADCHAR, 0},             // cut by the terminator
  };
  for (const Case& c : cases) {
    uint32_t  length = 0, codePoint = 0;
    CImVector color(0u);
    uint32_t  allowed = c.allowed ? c.allowed : (uint32_t)strlen(c.text);
    EXPECT_EQ(GxuFontParseCode(c.text, &length, &color, c.flags, &codePoint, allowed), c.code) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(codePoint, c.codePoint) << c.text;
    if (c.code == GxuCode_Color) {
      EXPECT_EQ(color.Packed(), c.color) << c.text;
    }
  }
}

// ---- in strings ----------------------------------------------------------------------------------
TEST_F(GxuFontCodesTest, CodesInStrings) {
  struct Case {
    const char* text;
    uint32_t    flags;
    uint32_t    quads;
  };
  const Case cases[] = {
      {"|cff00ff00AB|rC", 0, 3},
      {"|cZZAB", 0, 6},             // drawn as text, bar included
      {"||", 0, 1},                 // one bar
      {"|H|h", 0, 2},               // a plain bar and H; "|h" ends no link and draws nothing
      {"|Hitem", 0, 6},
      {"|Hitem:1|h[x]|h", 0, 3},    // the link data is not drawn
      {"a||b", EGxStringFlags_NoEscapeCodes, 4},
      {"a|nb", EGxStringFlags_NoNewlineCodes, 4},
      {"a|nb", 0, 2},
  };
  CGxFont* font = Font();
  for (const Case& c : cases) {
    CGxString* s = String(font, c.text, c.flags);
    EXPECT_EQ(QuadCount(s), c.quads) << c.text;
    GxuFontDestroyString(&s);
  }
}

// A colour code takes the string colour's alpha; "|r" restores the string colour.
TEST_F(GxuFontCodesTest, ColorCodesColourTheGlyphs) {
  CGxString* s = String(Font(), "|cff00ff00AB|rC", 0, 1.0f, 1.0f, CImVector(0x80FFFFFFu));
  EXPECT_EQ(QuadColors(s), (std::vector<uint32_t>{0x8000FF00u, 0x8000FF00u, 0x80FFFFFFu}));
  // The colour carries on to the next line.
  CGxString* two = String(Font(), "|cffff0000A\nB", 0);
  EXPECT_EQ(QuadColors(two), (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u}));
}

TEST_F(GxuFontCodesTest, HyperlinkOverTwoLines) {
  CGxFont*    font = Font();
  const char* text = "|Hitem:42|hab cd|h";
  float       ab = 0.0f, cd = 0.0f;
  GxuFontGetTextExtent(font, "ab", 2, 0.02f, &ab, 0.0f, 0);
  GxuFontGetTextExtent(font, "cd", 2, 0.02f, &cd, 0.0f, 0);
  CGxString* s = String(font, text, 0, std::max(ab, cd) + 0.001f);
  ASSERT_EQ(s->m_textLines.Count(), 2u);
  const GXUFONTHYPERLINKINFO* links = nullptr;
  ASSERT_EQ(GxuFontGetStringHyperlinks(s, &links), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(links[i].link, s->m_text + 2);   // the link data in the string's own text
    EXPECT_EQ(links[i].linkLength, 7u);
    EXPECT_EQ(std::string(links[i].link, links[i].linkLength), "item:42");
    EXPECT_LT(links[i].left, links[i].right);
  }
  EXPECT_FLOAT_EQ(links[0].top, 0.0f);
  EXPECT_FLOAT_EQ(links[0].bottom, -10.0f / 480.0f);
  EXPECT_FLOAT_EQ(links[1].top, links[0].bottom);
  EXPECT_FLOAT_EQ(links[1].bottom, -20.0f / 480.0f);
  EXPECT_FLOAT_EQ(links[1].left, 0.0f);
  CGxString* plain = String(font, text, EGxStringFlags_NoHyperlinks);
  EXPECT_EQ(GxuFontGetStringHyperlinks(plain, &links), 0u);
}

// A colour change lays the string out again only when its vertices carry colours.
TEST_F(GxuFontCodesTest, SetColor) {
  CGxFont*   font    = Font();
  CGxString* uniform = String(font, "ab", EGxStringFlags_UniformColor);
  CGxString* colored = String(font, "ab");
  EXPECT_TRUE(QuadColors(uniform).empty());
  GxuFontSetStringColor(uniform, CImVector(0xFF00FF00u));
  GxuFontSetStringColor(colored, CImVector(0xFF00FF00u));
  EXPECT_TRUE(QuadColors(uniform).empty());
  EXPECT_EQ(QuadColors(colored), (std::vector<uint32_t>{0xFF00FF00u, 0xFF00FF00u}));
  GxuFontRenderString(uniform);
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  for (const CImVector& c : m_device->m_draws[0].colors)
    EXPECT_EQ(c.Packed(), 0xFF00FF00u);
}

// Start 2, length 4, alpha 255: steps of 63 from the third character, then transparent.
TEST_F(GxuFontCodesTest, Gradient) {
  CGxString* s = String(Font(), "abcdefghij", EGxStringFlags_UniformColor);
  EXPECT_EQ(GxuFontSetStringGradient(s, -1, 4), 2);
  EXPECT_EQ(GxuFontSetStringGradient(s, 2, 4), 0);
  EXPECT_TRUE(s->m_flags & EGxStringFlags_Gradient);
  EXPECT_FALSE(s->m_flags & EGxStringFlags_UniformColor);
  ASSERT_EQ(s->m_colorGradients.Count(), 40u);
  const int left[10]  = {255, 255, 255, 192, 129, 66, 3, 0, 0, 0};
  const int right[10] = {255, 255, 192, 129, 66, 3, 0, 0, 0, 0};
  for (uint32_t g = 0; g < 10; ++g) {
    CImVector** p = s->m_colorGradients.Data() + 4 * g;
    EXPECT_EQ(p[0]->a, left[g]) << g;
    EXPECT_EQ(p[1]->a, left[g]) << g;
    EXPECT_EQ(p[2]->a, right[g]) << g;
    EXPECT_EQ(p[3]->a, right[g]) << g;
  }
  EXPECT_EQ(GxuFontSetStringGradient(s, 2, 4), 0);   // unchanged
  // The gradient survives a new layout.
  GxuFontSetStringColor(s, CImVector(0xFFFF0000u));
  EXPECT_EQ(s->m_colorGradients.Data()[4 * 3]->a, 192);
  EXPECT_EQ(s->m_colorGradients.Data()[4 * 9]->a, 0);
  EXPECT_EQ(GxuFontSetStringGradient(s, 20, 4), 2);   // starts after the last character
  EXPECT_EQ(s->m_colorGradients.Data()[4 * 9]->a, 255);
  CGxString* empty = String(Font(), "");
  EXPECT_EQ(GxuFontSetStringGradient(empty, 0, 1), 2);
}

// ---- utilities -----------------------------------------------------------------------------------
TEST(GxuFontStripCodes, Table) {
  struct Case {
    const char* text;
    uint32_t    mask;
    uint32_t    bufferSize;
    const char* result;
  };
  const uint32_t all = EGxStringFlags_NoColorCodes | EGxStringFlags_NoNewlineCodes | EGxStringFlags_NoHyperlinks |
                       EGxStringFlags_NoEscapeCodes;
  const Case cases[] = {
      {"|cff00ff00red|r plain", EGxStringFlags_NoColorCodes, 64, "red plain"},
      {"|cff00ff00red|r plain", 0, 64, "|cff00ff00red|r plain"},
      {"a|nb\nc", 0, 64, "a\nb\nc"},
      {"a|nb\nc", EGxStringFlags_NoNewlineCodes, 64, "abc"},
      {"a||b", 0, 64, "a|b"},
      {"a||b", EGxStringFlags_NoEscapeCodes, 64, "ab"},
      {"|Hitem:1|h[Sword]|h!", EGxStringFlags_NoHyperlinks, 64, "[Sword]!"},
      {"|Hitem:1|h[Sword]|h!", 0, 64, "|Hitem:1|h[Sword]|h!"},
      {"|cZZ", all, 64, "|cZZ"},
      {"abcdef", 0, 4, "abc"},            // cut in front of the terminator
      {"ab|cff00ff00cd", 0, 8, "ab"},     // a code that does not fit is not split
  };
  for (const Case& c : cases) {
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GxuFontStripCodes(c.text, (uint32_t)strlen(c.text), c.mask, buffer, c.bufferSize), buffer);
    EXPECT_STREQ(buffer, c.result) << c.text;
  }
  char buffer[8];
  const char* empty = "";
  EXPECT_EQ(GxuFontStripCodes(empty, 0, 0, buffer, sizeof buffer), empty);
  EXPECT_STREQ(buffer, "");
}

TEST(GxuFontEndColor, Table) {
  CImVector color(0u);
  EXPECT_EQ(GxuFontGetEndColor("|cff112233text", 14, &color), 1);
  EXPECT_EQ(color.Packed(), 0xFF112233u);
  EXPECT_EQ(GxuFontGetEndColor("|cff112233text|r", 16, &color), 0);
  EXPECT_EQ(GxuFontGetEndColor("|cff112233a|cff445566b", 22, &color), 1);
  EXPECT_EQ(color.Packed(), 0xFF445566u);
  EXPECT_EQ(GxuFontGetEndColor("|cff112233a|cff445566b", 11, &color), 1);   // only the bytes given
  EXPECT_EQ(color.Packed(), 0xFF112233u);
  EXPECT_EQ(GxuFontGetEndColor("", 0, &color), 0);
}
