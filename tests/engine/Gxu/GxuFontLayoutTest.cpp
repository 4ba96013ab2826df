// Measuring and layout: where lines may break, how much fits a width, extents, kerning and
// fixed-pitch cells, the line budget, justification and placement, and the narrow-block hang.
#include "GxuFontFixture.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

class GxuFontLayoutTest : public GxuFontFixture {
protected:
  float Extent(CGxFont* font, const char* text, uint32_t flags = 0) {
    float extent = 0.0f;
    GxuFontGetTextExtent(font, text, (uint32_t)strlen(text), 0.02f, &extent, 0.0f, flags);
    return extent;
  }
  // The first line of the text in a block a little wider than the given prefix.
  std::string FirstLine(CGxFont* font, const char* text, const char* fits, const char** next, uint32_t flags = 0) {
    float   width = Extent(font, fits, flags) + 0.5f / 640.0f;
    int32_t bytes = -1;
    float   extent;
    GxuFontBreakLine(font, text, 0.02f, width, &bytes, &extent, next, 0.0f, flags);
    return std::string(text, (size_t)bytes);
  }
};

}  // namespace

// ---- breaking ------------------------------------------------------------------------------------
TEST(GxuFontBreakRules, BreakAllowed) {
  struct Case {
    uint32_t previous, next, flags;
    int      allowed;
  };
  const Case cases[] = {
      {0, 'a', 0, 0},                          // nothing before
      {'-', 'a', 0, 1},                        // after a hyphen
      {'a', 0xFFFFFFFF, 0, 1},                 // at the end of the text
      {' ', 'a', 0, 0},                        // never after white space
      {'a', ' ', 0, 1},                        // before white space
      {'a', 0x3000, 0, 1},                     // the ideographic space is white space
      {'a', 0x00A0, 0, 0},                     // the no-break space is not
      {'a', 0x202F, 0, 0},
      {0x4E00, 0x4E01, 0, 1},                  // between ideographs
      {0x4E00, 0x3002, 0, 0},                  // never before the ideographic full stop
      {0x300C, 0x4E00, 0, 0},                  // never after the left corner bracket
      {'$', '1', EGxStringFlags_BreakAnywhere, 0},
      {'a', '!', EGxStringFlags_BreakAnywhere, 0},
      {'a', 0xAC00, 0, 1},                     // Hangul
      {'a', 'b', 0, 0},
      {'a', 'b', EGxStringFlags_BreakAnywhere, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GxuFontIsBreakAllowed(c.previous, c.next, c.flags) != 0, c.allowed != 0)
        << std::hex << c.previous << " " << c.next;
}

// A fixed table of spaces; the non-breaking ones are not white space.
TEST(GxuFontBreakRules, WhiteSpace) {
  const uint32_t white[] = {' ', '\t', '\n', 0x0B, 0x0C, '\r', 0x1680, 0x2000, 0x2006, 0x2008, 0x200A, 0x2028,
                            0x2029, 0x205F, 0x3000};
  const uint32_t other[] = {'a', 0x08, 0x0E, 0x85, 0xA0, 0x2007, 0x200B, 0x202F, 0x3001, 0xFEFF};
  for (uint32_t c : white)
    EXPECT_TRUE(GxuFontIsWhiteSpace(c)) << std::hex << c;
  for (uint32_t c : other)
    EXPECT_FALSE(GxuFontIsWhiteSpace(c)) << std::hex << c;
}

TEST(GxuFontBreakRules, FindBreakPoint) {
  struct Case {
    const char* text;
    uint32_t    limit;
    uint32_t    flags;
    uint32_t    length;
    uint32_t    next;   // offset of the next line
  };
  const Case cases[] = {
      {"Hello world", 8, 0, 5, 6},                           // before the space, which is skipped
      {"abcdefghij", 6, 0, 6, 6},                            // no opportunity: cut at the limit
      {"abcdefghij", 6, EGxStringFlags_BreakAnywhere, 6, 6},
      {"well-known", 7, 0, 5, 5},                            // right after the hyphen
      {"ab \ncd", 6, 0, 2, 4},                               // a newline ends the line, trailing blanks dropped
      {"ab|ncd", 6, 0, 4, 4},                                // a newline code stays with its line
      {"ab cd", 2, 0, 2, 3},                                 // ends exactly at the limit before a blank
      {"\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE5\xAD\x97", 9, 0, 9, 9},   // ideographs, then after the full stop
      {"\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE5\xAD\x97", 6, 0, 3, 3},   // not before the full stop
      {"", 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const char* next   = nullptr;
    uint32_t    length = GxuFontFindBreakPoint(c.text, c.limit, c.flags, &next);
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(next - c.text, (ptrdiff_t)c.next) << c.text;
  }
}

TEST_F(GxuFontLayoutTest, BreakLine) {
  CGxFont*    font = Font();
  const char* next = nullptr;
  EXPECT_EQ(FirstLine(font, "Hello world", "Hello w", &next), "Hello");
  EXPECT_STREQ(next, "world");
  EXPECT_EQ(FirstLine(font, "Unbreakable", "Unbr", &next), "Unbr");
  EXPECT_STREQ(next, "eakable");
  EXPECT_EQ(FirstLine(font, "well-known", "well-k", &next), "well-");
  EXPECT_STREQ(next, "known");
  EXPECT_EQ(FirstLine(font, "Fits", "Fits", &next), "Fits");
  EXPECT_EQ(next, nullptr);   // the whole text fits
}

// A break that took a whole text is kept for the next call with the same text, font, height, width
// and flags. A case and a neighbour that differs in one of those are each broken cold (after another
// text), then one right after the other and the case again: every answer is the cold one.
TEST_F(GxuFontLayoutTest, RepeatedBreakGivesTheFreshAnswer) {
  CGxFont* sans = Font();
  CGxFont* mono = Font(0.02f, 0, MONO_FACE);
  struct Call {
    CGxFont*    font;
    std::string text;
    float       height, width;
    uint32_t    flags;
  };
  struct Answer {
    uint32_t    bytes;
    float       extent;
    const char* next;
    bool operator==(const Answer&) const = default;
  };
  auto run = [](const Call& c) {
    Answer a{~0u, -1.0f, "unset"};
    GxuFontCalcLineBreak(c.font, c.text.c_str(), c.height, c.width, &a.bytes, &a.extent, &a.next, c.flags);
    if (a.next)
      a.next = reinterpret_cast<const char*>(a.next - c.text.c_str());   // an offset, comparable across copies
    return a;
  };
  const float       wide   = 1.0f;
  const float       narrow = Extent(sans, "Hello w") + 0.5f / 640.0f;
  const std::string hello  = "Hello world";
  const std::string long255(255, 'i'), long256(256, 'i');
  const Call cases[][2] = {
      // {case, neighbour}
      {{sans, hello, 0.02f, narrow, 0}, {sans, hello, 0.02f, wide, 0}},                   // the width
      {{sans, hello, 0.03f, wide, 0}, {sans, hello, 0.02f, wide, 0}},                     // the height
      {{mono, hello, 0.02f, wide, 0}, {sans, hello, 0.02f, wide, 0}},                     // the font
      {{sans, hello, 0.02f, wide, 0}, {sans, "Hello worlm", 0.02f, wide, 0}},             // the last byte
      {{sans, hello, 0.02f, wide, 0}, {sans, hello + "s", 0.02f, wide, 0}},               // the length
      {{sans, "Hel", 0.02f, wide, 0}, {sans, hello, 0.02f, wide, 0}},                     // a prefix
      {{sans, hello, 0.02f, wide, 0}, {sans, hello, 0.02f, wide, EGxStringFlags_FixedPitch}},   // the flags
      {{sans, long255, 0.02f, wide, 0}, {sans, long255, 0.02f, wide, 0}},                 // the longest kept
      {{sans, long256, 0.02f, wide, 0}, {sans, long256, 0.02f, wide, 0}},
      {{sans, "", 0.02f, wide, 0}, {sans, "", 0.02f, narrow, 0}},
  };
  const Call cold{sans, "cold", 0.02f, wide, 0};
  for (const auto& [c, neighbour] : cases) {
    run(cold);
    const Answer other = run(neighbour);
    run(cold);
    const Answer fresh = run(c);
    EXPECT_EQ(run(neighbour), other) << neighbour.text << " after " << c.text;
    EXPECT_EQ(run(c), fresh) << c.text << " after " << neighbour.text;
    EXPECT_EQ(run(c), fresh) << c.text << " twice";
  }
  EXPECT_NE(run(cases[0][0]).next, nullptr);   // the narrow block breaks "Hello world"
  // Two new fonts given the same glyphs in the same order count the same cache changes.
  const Call twins[] = {{Font(0.025f, 0, MONO_FACE), hello, 0.025f, wide, 0}, {Font(0.025f), hello, 0.025f, wide, 0}};
  const Answer first = run(twins[0]);
  run(twins[1]);
  EXPECT_EQ(run(twins[0]), first);
}

// A repeated break leaves the glyph cache's LRU as a second measurement would: a glyph used in
// between sends the next break back to the font, which moves the text's glyphs to the front again.
TEST_F(GxuFontLayoutTest, RepeatedBreakKeepsTheLruOrder) {
  CGxFont*    font  = Font();
  const char* text  = "abc";
  auto        brk   = [&] {
    uint32_t    bytes  = 0;
    float       extent = 0.0f;
    const char* next   = nullptr;
    GxuFontCalcLineBreak(font, text, 0.02f, 1.0f, &bytes, &extent, &next, 0);
  };
  brk();
  ASSERT_EQ(font->m_lru.Head(), font->FindCharDesc('c'));
  ASSERT_TRUE(font->GetCharDesc('z'));
  ASSERT_EQ(font->m_lru.Head(), font->FindCharDesc('z'));
  brk();
  EXPECT_EQ(font->m_lru.Head(), font->FindCharDesc('c'));
  EXPECT_EQ(font->m_lru.Next(font->m_lru.Head()), font->FindCharDesc('b'));
}

// ---- measuring -----------------------------------------------------------------------------------
TEST_F(GxuFontLayoutTest, ExtentsAndCounts) {
  CGxFont* font = Font();
  EXPECT_FLOAT_EQ(Extent(font, "ab\nabcd"), Extent(font, "abcd"));   // the wider line
  EXPECT_FLOAT_EQ(Extent(font, "abcd\nab"), Extent(font, "abcd"));
  EXPECT_FLOAT_EQ(Extent(font, "a|cff00ff00b|r"), Extent(font, "ab"));   // codes take no room
  EXPECT_FLOAT_EQ(Extent(font, "a\xF4\x8F\xBF\xBD" "b"), Extent(font, "ab"));   // nor glyphs the face lacks
  EXPECT_FLOAT_EQ(Extent(font, "a||"), Extent(font, "a|"));
  float    wide   = 0.0f;
  uint32_t count  = GxuFontGetMaxCharsWithinWidth(font, "abcdef", 0.02f, Extent(font, "abc") + 0.0001f, 6, &wide, 0, 0);
  EXPECT_EQ(count, 3u);
  EXPECT_FLOAT_EQ(wide, Extent(font, "abc"));
  float    tail  = 0.0f;
  uint32_t trail = GxuFontGetMaxTrailingCharsWithinWidth(font, "abcdef", 0.02f, Extent(font, "ef") + 0.0005f, 6, &tail,
                                                         0, 0);
  EXPECT_EQ(trail, 2u);
  EXPECT_GT(tail, 0.0f);
  EXPECT_EQ(GxuFontGetMaxTrailingCharsWithinWidth(font, "abc", 0.02f, 1.0f, 3, &tail, 0, 0), 3u);
  // Another height scales the font's own pixels: 19.2 pixels round to 19 of the font's 10.
  float doubled = 0.0f;
  GxuFontGetTextExtent(font, "abcd", 4, 0.04f, &doubled, 0.0f, 0);
  EXPECT_NEAR(doubled, 1.9f * Extent(font, "abcd"), 1e-6f);
}

// Only negative kerning applies, and a fixed-pitch face has none.
TEST_F(GxuFontLayoutTest, Kerning) {
  CGxFont* sans = Font(0.05f);
  CGxFont* mono = Font(0.05f, 0, MONO_FACE);
  for (CGxFont* font : {sans, mono}) {
    font->GetCharDesc('T');
    font->GetCharDesc('o');
  }
  float sansT = std::ceil(sans->GetGlyphAdvance('T'));
  EXPECT_LT(sans->GetPairAdvance('T', 'o'), sansT);
  EXPECT_LT(Extent(sans, "To"), Extent(sans, "T") + Extent(sans, "o"));
  EXPECT_EQ(mono->GetPairAdvance('T', 'o'), std::ceil(mono->GetGlyphAdvance('T')));
  // A pair is cached by both code points whole: a second code point that shares the low 16 bits
  // with a kerned one gets its own (unkerned) value.
  EXPECT_EQ(sans->GetPairAdvance('T', 'o' + 0x10000), sansT);
  EXPECT_LT(sans->GetPairAdvance('T', 'o'), sansT);
}

// Cells of 16 pixels: a glyph 10 wide then one 6 wide lie 16 - 3 + 5 = 18 apart.
TEST_F(GxuFontLayoutTest, FixedPitchAdvance) {
  CGxFont* font = Font(16.0f / 480.0f);
  ASSERT_EQ(font->m_cellHeight, 16u);
  for (uint32_t c : {'a', 'b', 'c'})
    font->GetCharDesc(c);
  float unitsPerPixel = 1.0f / font->m_pixelsPerUnit;
  font->FindGlyph('a')->m_advance = (int32_t)std::lround(10 * unitsPerPixel);
  font->FindGlyph('b')->m_advance = (int32_t)std::lround(6 * unitsPerPixel);
  font->FindGlyph('c')->m_advance = (int32_t)std::lround(20 * unitsPerPixel);
  EXPECT_EQ(font->GetFixedPitchAdvance('a', 'b'), 18.0f);
  EXPECT_EQ(font->GetFixedPitchAdvance('c', 'b'), 16.0f);    // wider than the cell
  EXPECT_EQ(font->GetFixedPitchAdvance('b', 'c'), 11.0f);    // 16 - 5, the second too wide
  EXPECT_EQ(font->GetFixedPitchAdvance('a', 0x10FFFD), 0.0f);   // no bitmap: 0, and kept
  font->GetCharDesc('d');
  EXPECT_EQ(font->GetFixedPitchAdvance('a', 0x10FFFD), 0.0f);
}

// ---- layout --------------------------------------------------------------------------------------
TEST_F(GxuFontLayoutTest, EmptyLineAndLineBudget) {
  CGxFont*   font = Font();
  CGxString* s    = String(font, "a\n\nb");
  ASSERT_EQ(s->m_textLines.Count(), 3u);
  EXPECT_EQ(s->m_textLines.Data()[1]->m_pages.Count(), 0u);   // the empty line has no glyphs
  EXPECT_NEAR(GxuFontGetStringHeight(s), 3 * 9.6f, 1e-3f);
  // 0.05 high blocks of 0.02 lines hold round(2.5) = 3 lines.
  CGxString* narrow = String(font, "one two three four five six", 0, Extent(font, "three") + 0.001f, 0.05f);
  EXPECT_EQ(narrow->m_textLines.Count(), 3u);
  CGxString* single = String(font, "one\ntwo", EGxStringFlags_SingleLine);
  EXPECT_EQ(single->m_textLines.Count(), 1u);
  CGxString* low = String(font, "hidden", 0, 1.0f, 0.009f);   // lower than half a line
  EXPECT_EQ(low->m_textLines.Count(), 0u);
  EXPECT_EQ(GxuFontGetStringHeight(low), 0.0f);
}

// A block narrower than one glyph: each character is a line of its own, and the calls return.
TEST_F(GxuFontLayoutTest, NarrowBlockDoesNotHang) {
  CGxFont* font = Font();
  EXPECT_EXIT(
      {
        alarm(20);
        uint32_t offsets[8] = {};
        float    height = GxuFontGetWrappedTextHeight(font, "Hello", 0.02f, 0.0001f, 0.0f, 0);
        uint32_t lines  = GxuFontGetLineOffsets(font, "Hello", 5, 0.02f, 0.0001f, offsets, 8, 0.0f, 0);
        CGxString* s    = String(font, "Hello", 0, 0.0001f, 0.2f);
        // A block taller than any text needs stops at the layout's line limit.
        CGxString* tall = String(font, "Hello", 0, 0.0001f, 1e30f);
        bool ok = std::fabs(height - 5 * 0.02f) < 1e-6f && lines == 5 && offsets[4] == 4 && QuadCount(s) == 0 &&
                  s->m_textLines.Count() == 10 && tall->m_textLines.Count() == (uint32_t)GXU_MAX_LAYOUT_LINES;
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(GxuFontLayoutTest, WrappedHeightsAndLineOffsets) {
  CGxFont* font  = Font();
  float    width = Extent(font, "three") + 0.001f;
  EXPECT_EQ(GxuFontGetWrappedTextHeight(font, "", 0.02f, width, 0.01f, 0), 0.0f);
  EXPECT_FLOAT_EQ(GxuFontGetWrappedTextHeight(font, "one", 0.02f, width, 0.01f, 0), 0.02f);
  EXPECT_FLOAT_EQ(GxuFontGetWrappedTextHeight(font, "one two three", 0.02f, width, 0.01f, 0), 3 * 0.02f + 2 * 0.01f);
  EXPECT_FLOAT_EQ(GxuFontGetWrappedTextHeight(font, "one two three", 0.02f, width, 0.01f, EGxStringFlags_SingleLine),
                  0.02f);
  uint32_t    offsets[8] = {};
  const char* text       = "one two\nthree\n";
  EXPECT_EQ(GxuFontGetLineOffsets(font, text, (uint32_t)strlen(text), 0.02f, width, offsets, 8, 0.0f, 0), 4u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 4u);
  EXPECT_EQ(offsets[2], 8u);
  EXPECT_EQ(offsets[3], 14u);
  EXPECT_EQ(GxuFontGetLineOffsets(font, text, (uint32_t)strlen(text), 0.02f, width, offsets, 1, 0.0f, 0), 4u);
}

TEST_F(GxuFontLayoutTest, JustificationAndPlacement) {
  CGxFont* font = Font();
  struct Case {
    uint32_t vj, hj;
    float    offsetX, offsetY;   // pixels of 640 x 480
  };
  // Position (0.1, 0.2), block 0.5 by 0.3, one line 9.6 pixels high.
  const Case cases[] = {
      {GxVJ_Top, GxHJ_Left, 64.0f, 96.0f + 144.0f},
      {GxVJ_Middle, GxHJ_Center, 64.0f + 160.0f, 96.0f + (144.0f - 9.6f) / 2 + 9.6f},
      {GxVJ_Bottom, GxHJ_Right, 64.0f + 320.0f, 96.0f + 9.6f},
  };
  float extent = Extent(font, "Line");
  for (const Case& c : cases) {
    CGxString* s   = nullptr;
    C3Vector   pos(0.1f, 0.2f, 0.5f);
    CImVector  white(0xFFFFFFFFu);
    ASSERT_EQ(GxuFontCreateString(font, "Line", 0.02f, &pos, 0.5f, 0.3f, 0.0f, &s, c.vj, c.hj, 0, &white, 1.0f), 1);
    EXPECT_NEAR(s->m_offsetX, c.offsetX, 1e-3f) << c.vj;
    EXPECT_NEAR(s->m_offsetY, c.offsetY, 1e-3f) << c.vj;
    EXPECT_EQ(s->m_position.z, 0.0f);   // z only in world space
    const VERT& first = s->m_textLines.Data()[0]->m_pages.Data()[0]->m_vert.Data()[0];
    float       penX  = c.hj == GxHJ_Left ? 0.0f : GxuFontWidthToPixels(0, c.hj == GxHJ_Right ? -extent : -extent * 0.5f);
    EXPECT_NEAR(first.pos.x, penX + std::ceil(font->FindGlyph('L')->m_bearingX), 1e-4f) << c.hj;
    C3Vector moved(0.2f, 0.2f, 0.0f);
    GxuFontSetStringPosition(s, &moved);
    EXPECT_NEAR(s->m_offsetX, c.offsetX + 64.0f, 1e-3f);
  }
}
