// The font interface: font creation and its checks, sizes and flags, the screen size and the
// refresh it causes, string set-up and the pool, shadows, and the colour-code formatter.
#include "GxuFontFixture.h"

#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// Both suites share one fixture and differ only in name. GoogleTest runs suites whose names end in
// DeathTest before the others, so the checks that fork or restart the process come first.
class GxuFontTest : public GxuFontFixture {};
class GxuFontDeathTest : public GxuFontFixture {};

}  // namespace

// ---- creation ------------------------------------------------------------------------------------
TEST_F(GxuFontTest, CreationSizesAndFlags) {
  struct Case {
    float    height;
    uint32_t flags;
    uint32_t pixelSize;
    uint32_t storedFlags;
    uint32_t cellHeight;
  };
  // Sizes are worked out against a 480-pixel screen: 0.02 gives 9.6 and rounds to 10, 0.001 gives
  // 0.48 and is raised to 2, 0.99 gives 475.2 and is held at 28. An outline adds 2 to the cell
  // height and a thick one 4. The thick flag is stored together with the plain outline flag, and
  // monochrome together with hinted.
  const Case cases[] = {
      {0.02f, 0, 10, 0, 10},   // 9.6 pixels, rounded
      {0.001f, 0, 2, 0, 2},    // raised to 2 pixels
      {0.99f, 0, 28, 0, 28},   // capped once the dimensions are set
      {0.02f, EGxFontFlags_Outline, 10, EGxFontFlags_Outline, 12},
      {0.02f, EGxFontFlags_ThickOutline, 10, EGxFontFlags_ThickOutline | EGxFontFlags_Outline, 14},
      {0.02f, EGxFontFlags_Monochrome, 10, EGxFontFlags_Monochrome | EGxFontFlags_Hinted, 10},
  };
  for (const Case& c : cases) {
    CGxFont* font = Font(c.height, c.flags);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->m_pixelSize, c.pixelSize) << c.height;
    EXPECT_EQ(GxuFontGetFontFlags(font), c.storedFlags) << c.flags;
    EXPECT_EQ(font->m_cellHeight, c.cellHeight) << c.flags;
    // The height reported is the whole pixel size over the screen height, not the one asked for:
    // 0.02 comes back as 10 / 480, about 0.0208.
    EXPECT_FLOAT_EQ(GxuFontGetFontHeight(font), (float)c.pixelSize / 480.0f);
    FT_Face face     = GxuFontFaceGetFace(font->m_faceHandle);
    // FreeType's descender is negative below the baseline, so subtracting it gives the full span.
    // With an ascender of 80, a descender of -20 and 10 pixels, the baseline lies at 8.
    double  baseline = (double)face->ascender / (face->ascender - face->descender) * c.pixelSize;
    EXPECT_EQ(font->m_baseline, (int32_t)std::floor(baseline + 0.5));
    EXPECT_FLOAT_EQ(font->m_pixelsPerUnit, (float)c.pixelSize / (float)face->units_per_EM);
    EXPECT_STREQ(GxuFontGetFontName(font), SANS_FACE);
    // Destroying takes the address of the pointer so that it can null the caller's copy.
    GxuFontDestroy(&font);
    EXPECT_EQ(font, nullptr);
  }
  EXPECT_EQ(GxuFontGetFontName(nullptr), nullptr);
  EXPECT_EQ(GxuFontGetFontFlags(nullptr), 0u);
}

TEST_F(GxuFontDeathTest, CreationChecks) {
  CGxFont*    font = nullptr;
  // The text must match the condition in the engine character for character, spaces included. Both
  // bounds are exclusive, so 0 and 1 fail as well as 1.2.
  const char* heightCheck = "( fontHeight < 1.0f ) && ( fontHeight > 0 )";
  EXPECT_DEATH(GxuFontCreate(SANS_FACE, &font, 0.0f, 0), Literally(heightCheck));
  EXPECT_DEATH(GxuFontCreate(SANS_FACE, &font, 1.0f, 0), Literally(heightCheck));
  EXPECT_DEATH(GxuFontCreate(SANS_FACE, &font, 1.2f, 0), Literally(heightCheck));
  EXPECT_DEATH(GxuFontCreate(nullptr, &font, 0.02f, 0), Literally("name"));
  // An empty name is not null, so it gets past the check above and dies on its first character.
  EXPECT_DEATH(GxuFontCreate("", &font, 0.02f, 0), Literally("*name"));
}

TEST_F(GxuFontTest, FontsThatCannotBeReadLeaveNothing) {
  CopyFace("DejaVuSans.ttf", "Cut.ttf", 4096);
  FILE* text = fopen(m_dir.File("Fonts/Text.ttf").c_str(), "wb");
  fputs("not a face", text);
  fclose(text);
  YFileRescanBaseDir();
  for (const char* name : {"Fonts\\Missing.ttf", "Fonts\\Cut.ttf", "Fonts\\Text.ttf"}) {
    // A non-null junk value, never dereferenced here, proves that a failed creation writes null
    // itself and does not just leave the caller's pointer alone.
    CGxFont* font = reinterpret_cast<CGxFont*>(this);
    EXPECT_EQ(GxuFontCreate(name, &font, 0.02f, 0), 0) << name;
    EXPECT_EQ(font, nullptr) << name;
  }
  // A failure must also undo the bookkeeping: no font stays in the list and no face stays counted.
  EXPECT_TRUE(GxuFontFonts().IsEmpty());
  EXPECT_EQ(GxuFontFaceCount(), 0u);
}

// ---- screen size ---------------------------------------------------------------------------------
TEST_F(GxuFontTest, ScreenSizeFallsBackTo640x480) {
  // The third value is the height and the fourth the width, so this window is 800 wide and 600
  // high.
  m_device->SetTestWindowRect(CRect(0.0f, 0.0f, 600.0f, 800.0f));
  GxuFontUpdateScreenSize();
  EXPECT_EQ(GxuFontScreenPixelWidth(), 800u);
  EXPECT_EQ(GxuFontScreenPixelHeight(), 600u);
  m_device->SetTestWindowRect(CRect());
  GxuFontUpdateScreenSize();
  EXPECT_EQ(GxuFontScreenPixelWidth(), 640u);
  EXPECT_EQ(GxuFontScreenPixelHeight(), 480u);
  EXPECT_FLOAT_EQ(GxuFontWidthToPixels(0, 0.5f), 320.0f);
  EXPECT_FLOAT_EQ(GxuFontHeightToPixels(0, -0.0125f), -6.0f);   // -6 exactly: half away from zero
  // With 1 as the first argument the value comes back unscaled: 0.3 stays 0.3, where 0 would scale
  // it by 480.
  EXPECT_FLOAT_EQ(GxuFontHeightToPixels(1, 0.3f), 0.3f);
}

// A new size sets every font up again and lays every string out again.
TEST_F(GxuFontTest, ScreenSizeChangeRefreshesFontsAndStrings) {
  CGxFont*   font  = Font(0.02f);
  CGxString* fixed = String(font, "Fixed", EGxStringFlags_FixedSize, 1.0f, 1.0f, CImVector(0xFFFFFFFFu), 0.0f);
  CGxString* plain = String(font, "Plain");
  // Neither string contains a Q, so laying them out again cannot bring it back, and its absence
  // later can only come from the cleared cache.
  font->GetCharDesc('Q');
  ASSERT_EQ(font->CountTexturePages(), 1u);
  EXPECT_NEAR(GxuFontGetStringHeight(plain), 9.6f, 1e-4f);   // the height's share of 480
  m_device->SetTestWindowRect(CRect(0.0f, 0.0f, 960.0f, 1280.0f));
  GxuFontUpdateScreenSize();
  EXPECT_EQ(font->m_pixelSize, 19u);                     // 0.02 of 960
  EXPECT_EQ(font->FindGlyph('Q'), nullptr);              // the cache was cleared
  EXPECT_NEAR(GxuFontGetStringHeight(plain), 19.2f, 1e-4f);
  // The fixed-size string follows the font's rounded size, 19 / 960, while the plain one keeps its
  // requested share, 0.02 * 960 = 19.2.
  EXPECT_FLOAT_EQ(fixed->m_requestedFontHeight, 19.0f / 960.0f);
  // One quad for each letter of "Plain" shows that the text was laid out again after the cache was
  // emptied.
  EXPECT_EQ(QuadCount(plain), 5u);
  GxuFontDestroyString(&plain);
  GxuFontDestroyString(&fixed);
}

// ---- strings -------------------------------------------------------------------------------------
TEST_F(GxuFontTest, OutlineFontStringsStartWithoutShadow) {
  const uint32_t outlines[] = {EGxFontFlags_Outline, EGxFontFlags_ThickOutline};
  for (uint32_t flags : outlines) {
    CGxFont*   font = Font(0.02f, flags);
    CGxString* s    = String(font, "Ring", EGxStringFlags_DropShadow);
    // Creation drops the shadow flag for outlined fonts, but an explicit call below may still turn
    // the shadow on.
    EXPECT_FALSE(s->m_flags & EGxStringFlags_DropShadow);
    CImVector red(0xFFFF0000u);
    C2Vector  offset(0.01f, -0.01f);
    GxuFontSetStringShadow(s, &red, &offset);
    EXPECT_TRUE(s->m_flags & EGxStringFlags_DropShadow);
    EXPECT_EQ(s->m_shadowColor, red);
    GxuFontClearStringShadow(s);
    EXPECT_FALSE(s->m_flags & EGxStringFlags_DropShadow);
    GxuFontDestroyString(&s);
  }
  CGxFont*   plain = Font();
  // The font has no outline here, so world space alone accounts for the missing shadow.
  CGxString* world = String(plain, "World", EGxStringFlags_DropShadow | EGxStringFlags_WorldSpace);
  EXPECT_FALSE(world->m_flags & EGxStringFlags_DropShadow);
  GxuFontSetStringShadow(world, nullptr, nullptr);   // ignored for world space
  EXPECT_FALSE(world->m_flags & EGxStringFlags_DropShadow);
}

// The shadow's alpha never exceeds the text's.
TEST_F(GxuFontTest, ShadowAlphaIsCappedByTextAlpha) {
  CGxString* s = String(Font(), "Faint", 0, 1.0f, 1.0f, CImVector(0x80FFFFFFu));
  CImVector  black(0xFF000000u);
  C2Vector   offset(0.0f, 0.0f);
  GxuFontSetStringShadow(s, &black, &offset);
  EXPECT_EQ(s->m_shadowColor.a, 0x80);
  // Changing the text colour caps the shadow again, so the limit holds whichever of the two is set
  // last: 0x80 drops to 0x40.
  GxuFontSetStringColor(s, CImVector(0x40FFFFFFu));
  EXPECT_EQ(s->m_shadowColor.a, 0x40);
}

// A released string waits in the pool; reused, it starts from the defaults, not from its last use.
TEST_F(GxuFontTest, PooledStringsStartOver) {
  CGxFont*   font  = Font();
  CGxString* first = String(font, "First");
  CImVector  red(0xFFFF0000u);
  C2Vector   offset(0.1f, 0.1f);
  GxuFontSetStringShadow(first, &red, &offset);
  // Destroying nulls the caller's pointer, so the address is kept to recognise the object when the
  // pool hands it out again. Reading it after release relies on the pool keeping the memory.
  CGxString* released = first;
  GxuFontDestroyString(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(released->m_currentFace, nullptr);
  CGxString* second = String(font, "Second", EGxStringFlags_DropShadow);
  EXPECT_EQ(second, released);
  // The first use left a red shadow at 0.1, 0.1; the default is opaque black at 0.00125, -0.00125.
  EXPECT_EQ(second->m_shadowColor, CImVector(0xFF000000u));
  EXPECT_FLOAT_EQ(second->m_shadowOffset.x, 0.00125f);
  EXPECT_FLOAT_EQ(second->m_shadowOffset.y, -0.00125f);
  EXPECT_STREQ(second->m_text, "Second");
  CGxString* copy = GxuFontDuplicateString(second);
  ASSERT_TRUE(copy);
  // The copy is an object of its own that carries the same text and flags.
  EXPECT_NE(copy, second);
  EXPECT_STREQ(copy->m_text, "Second");
  EXPECT_EQ(copy->m_flags, second->m_flags);
}

TEST_F(GxuFontTest, StringQueriesOfNullStrings) {
  // The 7 is a marker: the queries return 0 for a null string and must leave the output untouched.
  float value = 7.0f;
  EXPECT_EQ(GxuFontGetStringWidth(nullptr, &value), 0);
  EXPECT_EQ(GxuFontQueryStringHeight(nullptr, &value), 0);
  EXPECT_EQ(GxuFontGetStringHeight(nullptr), 0.0f);
  // Failure is -1 here, unlike the zero or null the other queries return.
  EXPECT_EQ(GxuFontSetStringGradient(nullptr, 0, 1), -1);
  EXPECT_EQ(GxuFontGetStringHyperlinks(nullptr, nullptr), 0u);
  EXPECT_EQ(GxuFontDuplicateString(nullptr), nullptr);
  EXPECT_EQ(value, 7.0f);
}

TEST_F(GxuFontDeathTest, StringChecksInOrder) {
  CGxFont*   font   = Font();
  CGxString* string = nullptr;
  C3Vector   pos;
  struct Case {
    const char* text;
    CGxFont*    font;
    const char* str;
    float       height, width, blockHeight;
    uint32_t    vj, hj;
  };
  // Each row spoils one argument and keeps the rest valid, so only the named check can fire. The
  // zero height fails because the flags passed are 0, without the fixed-size flag, and the Last
  // values are themselves out of range.
  const Case cases[] = {
      {"face", nullptr, "x", 0.02f, 1, 1, 0, 0},
      {"text", font, nullptr, 0.02f, 1, 1, 0, 0},
      {"fontHeight || ( flags & EGxStringFlags_FixedSize )", font, "x", 0.0f, 1, 1, 0, 0},
      {"blockWidth", font, "x", 0.02f, 0, 1, 0, 0},
      {"blockHeight", font, "x", 0.02f, 1, 0, 0, 0},
      {"vertJustification < GxVJ_Last", font, "x", 0.02f, 1, 1, GxVJ_Last, 0},
      {"horzJustification < GxHJ_Last", font, "x", 0.02f, 1, 1, 0, GxHJ_Last},
  };
  // Each death happens in a child process, so the font and the null string here stay as they were
  // for the next row.
  for (const Case& c : cases)
    EXPECT_DEATH(GxuFontCreateString(c.font, c.str, c.height, &pos, c.width, c.blockHeight, 0.0f, &string, c.vj, c.hj,
                                     0, nullptr, 1.0f),
                 Literally(c.text))
        << c.text;
  // Setting a colour on a null string is fatal, whereas the queries tolerate one.
  EXPECT_DEATH(GxuFontSetStringColor(nullptr, CImVector()), Literally("string"));
  EXPECT_DEATH(GxuFontDrawText(font, "x", 0.0f, &pos, CImVector(), 1, 1, 0, 0, 0, 0),
               Literally("textHeight || ( flags & EGxStringFlags_FixedSize )"));
}

// ---- colour codes --------------------------------------------------------------------------------
TEST_F(GxuFontTest, FormatColorCode) {
  char      buffer[16];
  CImVector red(0xFFFF0000u);
  EXPECT_EQ(GxuFontFormatColorCode(buffer, sizeof buffer, &red), 1);
  EXPECT_STREQ(buffer, "|Cffff0000");
  // Four different bytes would expose a swapped channel; the order written is alpha, red, green,
  // blue.
  CImVector mixed(0x80123456u);
  // The code takes 10 characters and a terminator, so 11 bytes just fit. With 10 the call returns
  // 0.
  EXPECT_EQ(GxuFontFormatColorCode(buffer, 11, &mixed), 1);
  EXPECT_STREQ(buffer, "|C80123456");
  EXPECT_EQ(GxuFontFormatColorCode(buffer, 10, &red), 0);
  EXPECT_EQ(GxuFontFormatColorCode(nullptr, 16, &red), 0);
}
