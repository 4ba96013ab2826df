// Font strings: byte limits, unchanged texts, grammar codes, the colour-code flag, natural
// sizes, justification, anchoring from layout files, scale changes and the refusals of
// texts without a font and heights of 0.
#include "WidgetTestSupport.h"

#include "Frame/CRenderBatch.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "Gxu/IGxuFont.h"

#include <cstring>

using NQuillan::CRect;

namespace {

// Exercises font strings by loading small layouts, driving the strings from C++ and from scripts,
// and reading their fields back. MakeString supplies the common case, a string S inside a shown
// frame F that has already been laid out once. After a text change a test calls Layout() before it
// looks at m_string, since that pass builds the text block. Sizes from C++ are in layout units and
// sizes from scripts in script units, so they must be converted before they are compared.
class CSimpleFontStringTest : public WidgetFixture {
protected:
  // A font string of a shown, sized frame with the DejaVu face at 12 pixels.
  CSimpleFontString* MakeString() {
    // ASSERT_EQ works only in functions that return void, so a failed load is merely recorded here
    // and the caller has to check the pointer it gets.
    EXPECT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"300\" y=\"60\"/></Size><Anchors><Anchor "
                      "point=\"CENTER\"/></Anchors><Layers><Layer><FontString name=\"S\" font=\"" +
                      std::string("Fonts\\DejaVuSans.ttf") +
                      "\"><FontHeight><AbsValue val=\"12\"/></FontHeight></FontString></Layer></Layers></Frame>"),
              1);
    Layout();
    return String("S");
  }
};

TEST_F(CSimpleFontStringTest, GrammarCodesChooseByTheLastLetterDigitOrSyllable) {
  // The code "|1a;b;" keeps a after a final consonant and b otherwise. "k. |1x;y;z" looks back
  // past the dot and the space to k, takes x and keeps the z that follows. In the last row x picks
  // "|1a", the rest ";c;" makes it "|1a;c;", and the second scan picks a. The syllable literals
  // are split before the letter because a hex escape takes in every hex digit after it, so \x81a
  // would be read as one escape.
  struct Case {
    const char* in;
    const char* out;   // null: no code, the text is kept as it is
  } cases[] = {
    {"3|1a;b;", "3a"},     {"2|1a;b;", "2b"},     {"|1a;b;", "b"},          {"Km|1a;b;", "Kma"},
    {"ab|12", nullptr},    {"|2x", nullptr},      {"a||1x;y;", nullptr},    {"k. |1x;y;z", "k. xz"},
    {"\xEA\xB0\x81|1a;b;", "\xEA\xB0\x81" "a"},   // a syllable with a final consonant
    {"\xEA\xB0\x80|1a;b;", "\xEA\xB0\x80" "b"},   // one without
    {"x|1|1a;b;;c;", "xa"},   // the chosen "|1a" is scanned again with ";c;" after it
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    // Where no code is found the call must return false and also leave the output string alone,
    // which the seeded "untouched" shows.
    EXPECT_EQ(FontStringApplyGrammar(c.in, &out), c.out != nullptr) << c.in;
    EXPECT_EQ(out, c.out ? c.out : "untouched") << c.in;
  }
  // Long texts are not cut.
  std::string longText(10000, 'n');
  longText += "|1a;b;";
  std::string out;
  ASSERT_TRUE(FontStringApplyGrammar(longText.c_str(), &out));
  // The 10000 letters n end in a consonant, so one letter a is added and the whole code
  // disappears.
  EXPECT_EQ(out.size(), 10001u);
  EXPECT_EQ(out.back(), 'a');
}

TEST_F(CSimpleFontStringTest, ByteLimitsUnchangedTextsAndReleasedLayouts) {
  CSimpleFontString* s = MakeString();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->m_font, nullptr);
  // The limit counts the closing zero as well: 5 bytes hold four letters, and the 3 bytes set
  // further down hold two.
  s->SetByteLimit(5);
  s->SetText("abcdefgh");
  EXPECT_STREQ(s->GetText(), "abcd");
  Layout();
  // The block's handle is kept so that the next SetText can be seen to leave the very same block
  // in place.
  HTEXTBLOCK laidOut = s->m_string;
  ASSERT_NE(laidOut, nullptr);
  s->SetText("abcd");   // the text shown: no new layout
  EXPECT_EQ(s->m_string, laidOut);
  EXPECT_EQ(Run("S:SetText(nil) t = S:GetText()"), "");
  EXPECT_EQ(Global("t"), "nil");
  // Removing the text releases the block at once. No Layout() call comes between the script and
  // this check.
  EXPECT_EQ(s->m_string, nullptr);
  // A limit given after the text cuts it.
  s->SetByteLimit(0);
  s->SetText("abc");
  s->SetByteLimit(3);
  EXPECT_STREQ(s->GetText(), "ab");
}

TEST_F(CSimpleFontStringTest, ColourCodesDecideTheUniformColourFlag) {
  CSimpleFontString* s = MakeString();
  // A doubled bar is an escaped bar, so the c in "a||c" starts no colour code. The last row shows
  // that a capital C starts one just as a small c does.
  struct Case {
    const char* text;
    bool        uniform;
  } cases[] = {{"plain", true}, {"a|cFFFF0000red|r", false}, {"a||c", true}, {"|Cff00ff00x", false}};
  for (const Case& c : cases) {
    s->SetText(c.text);
    Layout();
    // The flag lives on the laid-out string behind the block, so each text needs its own layout
    // pass before the flag can be read.
    ASSERT_NE(s->m_string, nullptr) << c.text;
    CGxString* string = TextBlockGetStringPtr(s->m_string);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ((string->m_flags & EGxStringFlags_UniformColor) != 0, c.uniform) << c.text;
  }
}

TEST_F(CSimpleFontStringTest, NaturalWidthIsOneLineAndAWidthWraps) {
  CSimpleFontString* s = MakeString();
  s->SetText("several words that make a long line of text");
  // No width has been set yet, so this measures the text on a single line, and the height read
  // next is that of one line.
  float oneLine = s->GetWidth();
  float lineHeight = s->GetHeight();
  EXPECT_GT(oneLine, 0.0f);
  EXPECT_GT(lineHeight, 0.0f);
  EXPECT_EQ(Run("S:SetWidth(60) w = S:GetWidth() h = S:GetHeight()"), "");
  EXPECT_NEAR(Number("w"), 60.0, 1e-3);
  // GetHeight() gave layout units while h is in script units, hence the conversion. More than 2.5
  // line heights means that the text broke into at least three lines.
  EXPECT_GT(Number("h"), 2.5 * FrameScriptFromUnits(lineHeight));
}

TEST_F(CSimpleFontStringTest, JustificationAndAnchoringFromLayoutFiles) {
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"100\" y=\"20\"/></Size><Layers><Layer>"
                    "<FontString name=\"L\" justifyH=\"LEFT\"/><FontString name=\"C\" justifyV=\"TOP\"/>"
                    "<FontString name=\"Bad\" font=\"Fonts\\DejaVuSans.ttf\"/>"
                    "<FontString name=\"Sh\" font=\"Fonts\\DejaVuSans.ttf\" outline=\"THICK\" text=\"Hi\">"
                    "<FontHeight><AbsValue val=\"10\"/></FontHeight><Shadow/></FontString></Layer></Layers></Frame>"),
            1);
  // dynamic_cast gives null both for a missing point and for a point of another kind, so the one
  // assertion below covers both.
  const CFramePointRelative* left = dynamic_cast<const CFramePointRelative*>(String("L")->GetPoint(FRAMEPOINT_LEFT));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->m_relative, Frame("F"));
  EXPECT_EQ(left->m_relativePoint, (int)FRAMEPOINT_LEFT);
  // C names only a vertical justification. It is still anchored by its centre, and TOP shows up
  // only in the flags.
  EXPECT_NE(String("C")->GetPoint(FRAMEPOINT_CENTER), nullptr);
  EXPECT_EQ(String("C")->m_stringFlags & FONTSTRING_JUSTIFY_V, (uint32_t)JUSTIFY_TOP);
  // The string Bad names a font but has no FontHeight element, which is reported without failing
  // the load.
  EXPECT_TRUE(HasMessage("Missing font height in FontString element"));
  CSimpleFontString* shadow = String("Sh");
  EXPECT_EQ(TextBlockGetFontFlags(shadow->m_font) & TEXTBLOCK_FONT_THICKOUTLINE, TEXTBLOCK_FONT_THICKOUTLINE);
  EXPECT_TRUE(shadow->m_stringFlags & FONTSTRING_SHADOW);
  // The Shadow element is empty, so these values are the defaults: an offset of 0.001 right and
  // 0.001 down, and full alpha.
  EXPECT_FLOAT_EQ(shadow->m_shadowOffset.x, 0.001f);
  EXPECT_FLOAT_EQ(shadow->m_shadowOffset.y, -0.001f);
  EXPECT_EQ(shadow->m_shadowColor.a, 255);
  EXPECT_STREQ(shadow->GetText(), "Hi");

  EXPECT_EQ(Run("L:SetJustifyH('TOP')"), "");
  // TOP is a known word, so SetJustifyH raises no error, but it is no horizontal one and leaves
  // all the horizontal bits clear. An unknown word or a table gives the usage error instead.
  EXPECT_EQ(String("L")->m_stringFlags & FONTSTRING_JUSTIFY_H, 0u);
  EXPECT_TRUE(Says(Run("L:SetJustifyH('SIDEWAYS')"), "Usage(SetJustifyH(\"justify\")"));
  EXPECT_TRUE(Says(Run("L:SetJustifyV({})"), "Usage(SetJustifyV(\"justify\")"));
}

TEST_F(CSimpleFontStringTest, AScaleChangeRebuildsTheFont) {
  CSimpleFontString* s = MakeString();
  s->SetText("scaled");
  Layout();
  float    before = TextBlockGetFontHeight(s->m_font);
  // The font is rebuilt inside this call, as its height is checked before the next layout pass.
  // The text block is only asked for after that pass.
  Frame("F")->SetLayoutScale(2.0f, false);
  ASSERT_NE(s->m_font, nullptr);
  EXPECT_GT(TextBlockGetFontHeight(s->m_font), 1.5f * before);
  Layout();
  EXPECT_NE(s->m_string, nullptr);
}

TEST_F(CSimpleFontStringTest, RefusalsInsteadOfFatalEnds) {
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"100\" y=\"20\"/></Size><Anchors><Anchor "
                    "point=\"CENTER\"/></Anchors><Layers><Layer><FontString name=\"N\"/></Layer></Layers></Frame>"),
            1);
  CSimpleFontString* s = String("N");
  EXPECT_EQ(Run("N:SetText('later')"), "");   // no font yet: kept
  EXPECT_STREQ(s->GetText(), "later");
  // The text was stored while there was no font. Setting the font is enough for the next layout
  // pass to use it, and SetText need not be called again.
  EXPECT_TRUE(s->SetFont(WIDGET_FONT, 12 * PIXEL, 0));
  Layout();
  EXPECT_NE(s->m_string, nullptr);   // laid out once the font came
  float height = s->m_fontHeight;
  // 0/0 is not a number in Lua and compares false with everything, so a test for "height <= 0"
  // alone would let it through. The missing argument has to give the same usage error.
  for (const char* bad : {"N:SetTextHeight(0)", "N:SetTextHeight(-3)", "N:SetTextHeight(0/0)", "N:SetTextHeight()"})
    EXPECT_TRUE(Says(Run(bad), "Usage: SetTextHeight(pixelHeight)")) << bad;
  // The height is compared exactly, because a refused call must not write to it at all.
  EXPECT_EQ(s->m_fontHeight, height);
  EXPECT_EQ(Run("N:SetTextHeight(20)"), "");
  EXPECT_NEAR(s->m_fontHeight, 20 * PIXEL, 1e-7);
  // Setting the height from a script changes m_fontHeight but must leave this flag clear.
  EXPECT_FALSE(s->m_stringFlags & FONTSTRING_FONT_HEIGHT);
  CRenderBatch batch;
  // The new height needs a layout pass before drawing, so that Draw finds a text block to add to
  // the batch.
  Layout();
  s->Draw(&batch);
  EXPECT_EQ(batch.Count(), 1u);
  EXPECT_NE(batch.m_stringbatch, nullptr);
}

}  // namespace
