// Text blocks: the font cache and its keys, flag and justification translation, and the
// conversion between interface and normalized units.
#include "Services/TextBlock.h"

#include "engine/Gxu/GxuFontFixture.h"
#include "tests/Yrask/DpkFixture.h"

#include <cstring>
#include <string>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

class TextBlockTest : public GxuFontFixture {};
// A suite of its own with the same setup: googletest runs suites whose names end in DeathTest
// ahead of the others.
class TextBlockDeathTest : public GxuFontFixture {};

}  // namespace

TEST_F(TextBlockTest, FontCacheKeys) {
  // The key is built from name, flags and normalized height. The height 0.015 is divided by the
  // 0.6 units of the screen's height, which gives the 0.025000 seen in the key.
  HTEXTFONT a = TextBlockGenerateFont(SANS_FACE, 0, 0.015f);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->m_refcount, 1);
  EXPECT_STREQ(a->m_key.GetString(), "Fonts\\DejaVuSans.ttf-0-0.025000");
  // An equal key returns the same handle with one more reference, so each successful call needs
  // its own HandleClose.
  EXPECT_EQ(TextBlockGenerateFont(SANS_FACE, 0, 0.015f), a);
  EXPECT_EQ(a->m_refcount, 2);
  HTEXTFONT thick = TextBlockGenerateFont(SANS_FACE, TEXTBLOCK_FONT_THICKOUTLINE, 0.015f);
  EXPECT_NE(thick, a);
  // Asking for the thick outline brings the plain outline flag with it, both in the text block's
  // flags and in the font layer's.
  EXPECT_EQ(TextBlockGetFontFlags(thick), TEXTBLOCK_FONT_THICKOUTLINE | TEXTBLOCK_FONT_OUTLINE);
  EXPECT_EQ(GxuFontGetFontFlags(TextBlockGetFontPtr(thick)), (uint32_t)(EGxFontFlags_ThickOutline | EGxFontFlags_Outline));
  // The hash ignores case, the match does not.
  HTEXTFONT upper = TextBlockGenerateFont("FONTS\\DEJAVUSANS.TTF", 0, 0.015f);
  EXPECT_NE(upper, a);
  EXPECT_EQ(TextBlockFontCount(), 3u);
  // Heights of 0.6 interface units and more are the whole screen.
  HTEXTFONT big = TextBlockGenerateFont(SANS_FACE, 0, 0.6f);
  ASSERT_TRUE(big);
  EXPECT_STREQ(big->m_key.GetString(), "Fonts\\DejaVuSans.ttf-0-1.000000");
  // 0.9 would normalize to 1.5 but is held at 1.0, so it meets the key made for 0.6 and shares
  // that font.
  EXPECT_EQ(TextBlockGenerateFont(SANS_FACE, 0, 0.9f), big);
  EXPECT_EQ(TextBlockGetFontPtr(big)->m_pixelSize, GXU_MAX_PIXEL_SIZE);
  EXPECT_EQ(TextBlockFontCount(), 4u);
  // The height comes back by way of whole pixels: 0.025 of 480 lines is 12 pixels, and 12 / 480 *
  // 0.6 is 0.015 again.
  EXPECT_FLOAT_EQ(TextBlockGetFontHeight(a), 12.0f / 480.0f * 0.6f);
  EXPECT_STREQ(TextBlockGetFontName(a), SANS_FACE);
  // Closing the last reference removes the entry; a fresh font is made next time.
  HandleClose(upper);
  EXPECT_EQ(TextBlockFontCount(), 3u);
  // Two calls returned this font, so the first close leaves the entry in place and the second
  // removes it.
  HandleClose(a);
  HandleClose(a);
  EXPECT_EQ(TextBlockFontCount(), 2u);
  HTEXTFONT again = TextBlockGenerateFont(SANS_FACE, 0, 0.015f);
  EXPECT_EQ(again->m_refcount, 1);
  EXPECT_EQ(TextBlockGenerateFont("Fonts\\Missing.ttf", 0, 0.015f), nullptr);
  EXPECT_EQ(TextBlockFontCount(), 3u);   // a failed font leaves no entry
  // The large font is listed twice because it was handed out twice, for 0.6 and for 0.9.
  for (HTEXTFONT f : {thick, big, big, again})
    HandleClose(f);
  EXPECT_EQ(TextBlockFontCount(), 0u);
}

// Keys are not cut: two long keys that differ only at their end are two fonts.
TEST_F(TextBlockTest, LongKeysStayApart) {
  // The longest name the file layer takes, found in an archive.
  std::string name = "Fonts\\" + std::string(249, 'x') + ".ttf";
  ASSERT_EQ(name.size(), 259u);
  std::string face = ReadFile(std::string(DEJAVU_DIR) + "DejaVuSans.ttf");
  // A real font is packed under the long name, so that both requests load and the test reaches the
  // comparison of the keys.
  CDpkWriter  writer;
  writer.Add(name, std::vector<uint8_t>(face.begin(), face.end()));
  ANYARCHIVE* archive = nullptr;
  ASSERT_TRUE(YFileOpenAnyArchive(WriteArchive(writer, m_dir, "long.DPK").c_str(), 0, 0, &archive));
  const uint32_t flags = 0x40000000;   // not a font flag, but part of the key
  HTEXTFONT a = TextBlockGenerateFont(name.c_str(), flags, 0.015f);
  // 0.015 normalizes to 0.025000 and 0.0150006 to 0.025001, so the keys differ in their last digit
  // alone; a key cut at 275 characters would merge the two fonts.
  HTEXTFONT b = TextBlockGenerateFont(name.c_str(), flags, 0.0150006f);
  ASSERT_TRUE(a && b);
  ASSERT_GT(strlen(a->m_key.GetString()), 276u);
  EXPECT_EQ(std::string(a->m_key.GetString(), 275), std::string(b->m_key.GetString(), 275));
  EXPECT_NE(a, b);
  EXPECT_EQ(GxuFontGetFontFlags(TextBlockGetFontPtr(a)), 0u);
  HandleClose(a);
  HandleClose(b);
  YFileCloseAnyArchive(archive);
}

TEST_F(TextBlockTest, FlagTranslation) {
  struct Case {
    uint32_t flags;
    uint32_t horz, vert, stringFlags;
  };
  // With no flags the text is centred both ways. When flags conflict, right wins over left and top
  // wins over bottom. 0x1FFC0 sets the eleven bits 6 to 16; they become the eleven bits of 0xF7F,
  // which skips bit 7, and leave the justification at its default.
  const Case cases[] = {
      {0, GxHJ_Center, GxVJ_Middle, 0},
      {TEXTBLOCK_JUSTIFY_LEFT | TEXTBLOCK_JUSTIFY_TOP, GxHJ_Left, GxVJ_Top, 0},
      {TEXTBLOCK_JUSTIFY_RIGHT | TEXTBLOCK_JUSTIFY_LEFT | TEXTBLOCK_JUSTIFY_BOTTOM, GxHJ_Right, GxVJ_Bottom, 0},
      {TEXTBLOCK_JUSTIFY_CENTER | TEXTBLOCK_JUSTIFY_TOP | TEXTBLOCK_JUSTIFY_BOTTOM, GxHJ_Center, GxVJ_Top, 0},
      {TEXTBLOCK_SINGLELINE | TEXTBLOCK_DROPSHADOW, GxHJ_Center, GxVJ_Middle,
       EGxStringFlags_SingleLine | EGxStringFlags_DropShadow},
      {0x1FFC0, GxHJ_Center, GxVJ_Middle, 0xF7F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBlockHorzJustification(c.flags), c.horz) << std::hex << c.flags;
    EXPECT_EQ(TextBlockVertJustification(c.flags), c.vert) << std::hex << c.flags;
    EXPECT_EQ(TextBlockStringFlagsToGxu(c.flags), c.stringFlags) << std::hex << c.flags;
  }
  EXPECT_EQ(TextBlockFontFlagsToGxu(0xF), (uint32_t)(EGxFontFlags_Outline | EGxFontFlags_Hinted |
                                                      EGxFontFlags_ThickOutline | EGxFontFlags_Monochrome));
  // Bits above the four known font flags are dropped and do not reach the font layer.
  EXPECT_EQ(TextBlockFontFlagsToGxu(0xF0), 0u);
}

// Interface units in, normalized units to the font layer, interface units out.
TEST_F(TextBlockTest, BlocksAndMeasuringConvertUnits) {
  HTEXTFONT  font  = TextBlockGenerateFont(SANS_FACE, 0, 0.012f);
  CImVector  white(0xFFFFFFFFu);
  // Horizontal values are divided by 0.8 and vertical ones by 0.6: x 0.4 and y 0.3 both become
  // 0.5, the width 0.8 becomes 1, the height 0.06 becomes 0.1 and the font height 0.012 becomes
  // 0.02.
  HTEXTBLOCK block = TextBlockCreate(font, "Block", &white, C3Vector(0.4f, 0.3f, 0.25f), 0.012f, 0.8f, 0.06f, 0, 1.0f, 0.0f);
  CGxString* s     = TextBlockGetStringPtr(block);
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->m_position.x, 0.5f);
  EXPECT_FLOAT_EQ(s->m_position.y, 0.5f);
  EXPECT_FLOAT_EQ(s->m_blockWidth, 1.0f);
  EXPECT_FLOAT_EQ(s->m_blockHeight, 0.1f);
  EXPECT_FLOAT_EQ(s->m_requestedFontHeight, 0.02f);
  EXPECT_EQ(s->m_horzJust, (uint32_t)GxHJ_Center);
  EXPECT_EQ(s->m_vertJust, (uint32_t)GxVJ_Middle);
  EXPECT_EQ(s->m_flags, 0u);
  EXPECT_FLOAT_EQ(TextBlockGetStringHeight(block), GxuFontGetStringHeight(s) * 0.6f);
  TextBlockSetStringPos(block, C3Vector(0.08f, 0.06f, 0.5f));
  EXPECT_FLOAT_EQ(s->m_position.x, 0.1f);
  EXPECT_FLOAT_EQ(s->m_position.y, 0.1f);
  // Offsets are scaled like positions and keep their sign: 0.008 / 0.8 is 0.01 and -0.006 / 0.6 is
  // -0.01.
  TextBlockSetStringShadow(block, C2Vector(0.008f, -0.006f), CImVector(0xFF0000FFu));
  EXPECT_FLOAT_EQ(s->m_shadowOffset.x, 0.01f);
  EXPECT_FLOAT_EQ(s->m_shadowOffset.y, -0.01f);
  EXPECT_EQ(TextBlockSetStringGradient(block, -1, 0), 2);
  float tb = 0.0f, gxu = 0.0f;
  TextBlockGetTextExtent(font, "Block", 5, 0.012f, &tb, 0.0f, 0);
  // The same text is measured directly in the font layer with the height already normalized, 0.012
  // / 0.6 = 0.02; the two widths may then differ by the factor 0.8 alone.
  GxuFontGetTextExtent(TextBlockGetFontPtr(font), "Block", 5, 0.02f, &gxu, 0.0f, 0);
  EXPECT_FLOAT_EQ(tb, gxu * 0.8f);
  EXPECT_FLOAT_EQ(TextBlockGetWrappedTextHeight(font, "one", 0.012f, 0.8f, 0.0f, 0), 0.02f * 0.6f);
  uint32_t offsets[4];
  EXPECT_EQ(TextBlockGetLineOffsets(font, "a\nb", 0.012f, 0.8f, offsets, 4, 0.0f, 0), 2u);
  float    fit   = 0.0f;
  // The limit of 0.8 is the full screen width, so all five characters fit and the reported width
  // equals the extent measured above.
  uint32_t count = TextBlockGetMaxCharsWithinWidth(font, "Block", 0.012f, 0.8f, 5, &fit, 0.0f, 0);
  EXPECT_EQ(count, 5u);
  EXPECT_FLOAT_EQ(fit, tb);
  HandleClose(block);
  HandleClose(font);
}

TEST_F(TextBlockDeathTest, Checks) {
  EXPECT_DEATH(TextBlockGenerateFont(nullptr, 0, 0.01f), Literally("fontName"));
  // The expected text begins with an asterisk, which has no meaning at the start of a regular
  // expression, so it goes through Literally to be matched as plain characters.
  EXPECT_DEATH(TextBlockGenerateFont("", 0, 0.01f), Literally("*fontName"));
  float extent = 0.0f;
  EXPECT_DEATH(TextBlockGetTextExtent(nullptr, "x", 1, 0.01f, &extent, 0, 0), Literally("font"));
  HTEXTFONT font = TextBlockGenerateFont(SANS_FACE, 0, 0.012f);
  EXPECT_DEATH(TextBlockGetTextExtent(font, nullptr, 1, 0.01f, &extent, 0, 0), Literally("text"));
  EXPECT_DEATH(TextBlockGetTextExtent(font, "x", 1, 0.01f, nullptr, 0, 0), Literally("extent"));
  // The font is destroyed in the child process only; the handle in this process keeps its font for
  // the checks that follow and for the final close.
  EXPECT_DEATH(
      {
        GxuFontDestroy(&font->font);
        TextBlockGetTextExtent(font, "x", 1, 0.01f, &extent, 0, 0);
      },
      Literally("fontPtr->font"));
  EXPECT_DEATH(TextBlockCreate(nullptr, "x", nullptr, C3Vector(), 0.01f, 1, 1, 0, 1, 0), Literally("font"));
  EXPECT_DEATH(TextBlockRenderString(nullptr), Literally("htb"));
  HandleClose(font);
}
