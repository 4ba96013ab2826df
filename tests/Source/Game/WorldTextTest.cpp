// Floating world texts: the timelines of the types as tables (rise and bounce, the critical size
// pulse and fades, the flash, the fade windows), the screen placement with its clamping, hidden
// and unfontable texts, and the console values that would break the time order.
#include "Game/GameClient/WorldText.h"
#include "Ui/SmartScreenRects.h"

#include "engine/Gxu/GxuFontFixture.h"

#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Gxu/IGxuFont.h"
#include "Services/TextBlock.h"

#include <cmath>
#include <string>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr float A = 7.0f / 36.0f;            // the default ascend distance in world units
constexpr float D = 0.6f * 0.035f;           // the default height in interface units
constexpr float LIFT = 0.2777778f;

// Screen x from world x and screen y from world z, so that a rise shows on the screen:
// interface y = (z + 1) * 0.3 while it is not clamped.
C44Matrix RiseMatrix() {
  C44Matrix m(1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
  return m;
}

class WorldTextTest : public GxuFontFixture {
protected:
  void SetUp() override {
    GxuFontFixture::SetUp();
    FrameScript_Initialize();
    FrameScript_SetGlobalString("DAMAGE_TEXT_FONT", SANS_FACE);
    for (auto [name, value] : {std::pair{"DamageFontTotalTime", "1200"}, {"DamageFontFadeInTime", "200"}})
      if (CVar* cv = CVarLookup(name))
        cv->Set(value, true, false, false);
    WorldTextCreateFonts();
  }
  void TearDown() override {
    for (HWORLDTEXT t : m_texts)
      HandleClose(t);
    EXPECT_EQ(WorldTextCount(), 0u) << "every text was freed";
    WorldTextReleaseFonts();
    EXPECT_EQ(TextBlockFontCount(), 0u) << "every font reference went back";
    FrameScript_Destroy();
    GxuFontFixture::TearDown();
  }

  HWORLDTEXT Make(uint32_t type, const char* text = "123", const CImVector* color = nullptr) {
    HWORLDTEXT t = WorldTextCreate(type, text, color);
    EXPECT_NE(t, nullptr);
    m_texts.push_back(t);
    return t;
  }
  // Advances to the elapsed time, then once more with 0 s, so that the height, which follows the
  // time before each advance, matches it too. Each update is a frame of its own: the screen
  // rectangles placed before are forgotten, as the world frame does at the start of a frame.
  void At(HWORLDTEXT t, uint32_t ms, const C3Vector& base = C3Vector(0.0f, 0.0f, 0.0f)) {
    ASSERT_GE(ms, t->m_elapsed);
    SmartScreenRectsReset();
    WorldTextUpdate(t, (float)(ms - t->m_elapsed) * 0.001f, m_matrix, &base);
    SmartScreenRectsReset();
    WorldTextUpdate(t, 0.0f, m_matrix, &base);
  }
  // The world z the string's placement stands for (RiseMatrix, unclamped).
  static float PlacedZ(HWORLDTEXT t) { return 2.0f * t->m_string->m_position.y - 1.0f; }

  C44Matrix               m_matrix = RiseMatrix();
  C3Vector                m_origin{0.0f, 0.0f, 0.0f};
  std::vector<HWORLDTEXT> m_texts;
};

TEST_F(WorldTextTest, TheTypeTableFollowsTheConsoleValues) {
  CImVector color;
  WorldTextGetColor(5, &color);
  EXPECT_EQ(color.Packed(), 0x8094008Bu);
  const WORLDTEXTPARAMS* crit = WorldTextGetParams(2);
  EXPECT_FLOAT_EQ(crit->startHeight, 0.0f);
  EXPECT_FLOAT_EQ(crit->endHeight, 1.5f * D);
  EXPECT_EQ(crit->flags, 0x10u);
  const WORLDTEXTPARAMS* xp = WorldTextGetParams(5);
  EXPECT_FLOAT_EQ(xp->rise, 2.0f * A);
  EXPECT_EQ(xp->baseLift, 0.0f);
  EXPECT_EQ(WorldTextGetParams(3)->totalTime, 1200u);
  EXPECT_EQ(WorldTextGetParams(3)->fadeInTime, 200u);
  for (uint32_t type = 0; type < NUM_WORLDTEXTTYPES; ++type) {
    const WORLDTEXTPARAMS* p = WorldTextGetParams(type);
    EXPECT_FLOAT_EQ(p->marginY, 0.03f) << type;
    EXPECT_EQ(p->shadowColor.Packed(), 0x7F000000u) << type;
    EXPECT_FLOAT_EQ(p->charSpacing, -0.001f) << type;
  }
  const CVar* cone = CVarLookup("DamageFontConeAngle");
  ASSERT_NE(cone, nullptr);
  EXPECT_STREQ(cone->m_stringValue, "0");
}

// Type 0 (damage): starts 1.5 a up, lands at 264 ms, bounces, rests from 528 ms; opaque all along,
// red turning white over the first 264 ms; done on the first update after 800 ms.
TEST_F(WorldTextTest, ADamageNumberBouncesFlashesAndEnds) {
  struct Row {
    uint32_t ms;
    float    rise;     // above the base lift, in units of a
    uint8_t  green;    // red and blue follow the flash alike
  };
  const Row rows[] = {
      {0, 1.5f, 0},   {132, 1.5f * 0.35355339f, 127}, {264, 0.0f, 255}, {330, 0.2f * 0.99667f, 255},
      {396, 0.0f, 255}, {462, 0.1f * 0.99762f, 255},  {528, 0.0f, 255},  {700, 0.0f, 255}, {800, 0.0f, 255},
  };
  HWORLDTEXT t = Make(0);
  for (const Row& row : rows) {
    At(t, row.ms);
    ASSERT_NE(t->m_string, nullptr);
    EXPECT_NEAR(PlacedZ(t), LIFT + row.rise * A, 2e-3f) << row.ms;
    CImVector c = t->m_string->m_color;
    EXPECT_EQ(c.a, 255) << row.ms;
    EXPECT_EQ(c.r, 255) << row.ms;
    EXPECT_EQ(c.g, row.green) << row.ms;
    EXPECT_EQ(c.b, row.green) << row.ms;
    EXPECT_FALSE(WorldTextIsDone(t)) << row.ms;
  }
  WorldTextUpdate(t, 0.001f, m_matrix, &m_origin);
  EXPECT_TRUE(WorldTextIsDone(t));
}

// Type 2 (critical): 0.15 d at birth, 3 d at 80 ms, 1.5 d from 160 ms; alpha 0 to 255 by 80 ms,
// held to 400 ms, then falling; progress exactly 1 matches no row and shows everything.
TEST_F(WorldTextTest, ACriticalNumberPulsesAndFades) {
  struct Row {
    uint32_t ms;
    float    height;   // in units of d
    uint8_t  alpha;
  };
  const Row  rows[] = {{0, 0.15f, 0},   {40, 1.575f, 127}, {80, 3.0f, 255}, {120, 2.25f, 255},
                       {160, 1.5f, 255}, {400, 1.5f, 255}, {600, 1.5f, 127}, {800, 1.5f, 255}};
  HWORLDTEXT t      = Make(2, "1234");
  for (const Row& row : rows) {
    At(t, row.ms);
    ASSERT_NE(t->m_string, nullptr);
    EXPECT_NEAR(t->m_curHeight, row.height * D, 1e-5f) << row.ms;
    EXPECT_EQ(t->m_string->m_color.a, row.alpha) << row.ms;
    EXPECT_EQ(t->m_string->m_color.r, 255) << "no flash: " << row.ms;
  }
  EXPECT_FALSE(WorldTextIsDone(t));
  WorldTextUpdate(t, 0.001f, m_matrix, &m_origin);
  EXPECT_TRUE(WorldTextIsDone(t));
}

// Type 5 (experience): fades in over 500 ms; the fade-out window began at 400 ms, so from 500 ms
// the alpha continues at 250 and falls to 0 at 6000 ms. The rise is linear over the life.
TEST_F(WorldTextTest, AnExperienceTextFadesInThenOutAndRisesLinearly) {
  struct Row {
    uint32_t ms;
    uint8_t  alpha;
  };
  const Row  rows[] = {{0, 0}, {250, 127}, {499, 254}, {500, 250}, {3250, 125}, {6000, 0}};
  HWORLDTEXT t      = Make(5, "Experience: 20");
  for (const Row& row : rows) {
    At(t, row.ms);
    EXPECT_EQ(t->m_string->m_color.a, row.alpha) << row.ms;
    EXPECT_NEAR(PlacedZ(t), 2.0f * A * std::max(row.ms, 1u) / 6000.0f, 2e-3f) << row.ms;
  }
  EXPECT_EQ(t->m_string->m_shadowColor.a, 0) << "the shadow fades with it";
}

TEST_F(WorldTextTest, ACallerColourReplacesTheTypesButTheFlashStillStartsRed) {
  CImVector  blue(0xFF0000FFu);
  HWORLDTEXT t = Make(0, "7", &blue);
  At(t, 0);
  EXPECT_EQ(t->m_string->m_color.Packed(), 0xFFFF0000u);
  At(t, 400);
  EXPECT_EQ(t->m_string->m_color.Packed(), 0xFF0000FFu);
}

// A point far off the screen is drawn at the nearest place that keeps it whole, marginY 0.03 above
// and below, and inside the viewable band; a point behind the camera is neither placed nor drawn.
TEST_F(WorldTextTest, PlacementClampsIntoTheScreenAndSkipsAPointBehindTheCamera) {
  HWORLDTEXT t = Make(4, "Miss");
  At(t, 300, C3Vector(50.0f, 0.0f, -50.0f));
  const CGxString* s = t->m_string;
  float halfW = 0.5f * t->m_width, halfH = 0.5f * t->m_height;
  ASSERT_GT(halfW, 0.0f);
  EXPECT_NEAR(s->m_position.x, (0.8f - halfW) * 1.25f - halfW, 1e-5f) << "right edge";
  EXPECT_NEAR(s->m_position.y, (halfH + 0.03f) / 0.6f, 1e-5f) << "bottom edge with its margin";

  At(t, 310, C3Vector(-50.0f, 0.0f, 50.0f));
  EXPECT_NEAR(s->m_position.x, halfW * 1.25f - halfW, 1e-5f) << "left edge";
  EXPECT_NEAR(s->m_position.y, (VIEWABLE_TOP - halfH) / 0.6f, 1e-5f) << "top edge: held below the viewable band's top";

  m_device->m_draws.clear();
  WorldTextRender(t);
  EXPECT_FALSE(m_device->m_draws.empty());

  m_matrix.d3 = -1.0f;   // w < 0: behind the camera
  At(t, 320);
  m_device->m_draws.clear();
  WorldTextRender(t);
  EXPECT_TRUE(m_device->m_draws.empty());
  EXPECT_NEAR(s->m_position.y, (VIEWABLE_TOP - halfH) / 0.6f, 1e-5f) << "the last placement stays";
}

// A hidden text neither ages nor draws; a text without a font is never laid out, never ages and
// never ends; a long text is cut to 63 characters.
TEST_F(WorldTextTest, HiddenUnfontableAndLongTexts) {
  HWORLDTEXT hidden = Make(0);
  At(hidden, 100);
  WorldTextSetHidden(hidden, 1);
  At(hidden, 100);
  WorldTextUpdate(hidden, 5.0f, m_matrix, &m_origin);
  EXPECT_EQ(hidden->m_elapsed, 100u);
  m_device->m_draws.clear();
  WorldTextRender(hidden);
  EXPECT_TRUE(m_device->m_draws.empty());
  WorldTextSetHidden(hidden, 0);
  WorldTextRender(hidden);
  EXPECT_FALSE(m_device->m_draws.empty());

  std::string long_(100, 'x');
  HWORLDTEXT  cut = Make(0, long_.c_str());
  EXPECT_EQ(strlen(cut->m_text), 63u);

  WorldTextReleaseFonts();
  FrameScript_SetGlobalString("DAMAGE_TEXT_FONT", "");
  WorldTextCreateFonts();
  HWORLDTEXT bare = Make(0);
  WorldTextUpdate(bare, 5.0f, m_matrix, &m_origin);
  EXPECT_EQ(bare->m_string, nullptr);
  EXPECT_EQ(bare->m_elapsed, 0u);
  EXPECT_FALSE(WorldTextIsDone(bare));
  WorldTextRender(bare);
  EXPECT_TRUE(WorldTextIsDone(nullptr));
}

// Leaving the world drops the strings; a text without its string is laid out again only on a
// height change, so until then it neither ages nor draws.
TEST_F(WorldTextTest, ShutdownDropsTheStringsAndTheTextsStopAging) {
  HWORLDTEXT crit = Make(2), plain = Make(0);
  At(crit, 40);
  At(plain, 40);
  WorldTextShutdown();
  EXPECT_EQ(crit->m_string, nullptr);
  EXPECT_EQ(plain->m_string, nullptr);
  for (HWORLDTEXT t : {crit, plain}) {
    WorldTextUpdate(t, 0.5f, m_matrix, &m_origin);
    EXPECT_EQ(t->m_string, nullptr);
    EXPECT_EQ(t->m_elapsed, 40u);
    WorldTextRender(t);
  }
}

// Console times that would break the order are brought into it: fade-in at most the total, the
// total at least the 900 ms fade-out.
TEST_F(WorldTextTest, BrokenConsoleTimesAreClamped) {
  struct Row {
    const char* total;
    const char* fadeIn;
    uint32_t    wantTotal, wantFadeIn;
  };
  const Row rows[] = {{"1200", "200", 1200, 200}, {"100", "50", 900, 50}, {"1000", "5000", 1000, 1000},
                      {"-5", "-5", 900, 0},       {"0", "0", 900, 0}};
  for (const Row& row : rows) {
    CVarLookup("DamageFontTotalTime")->Set(row.total, true, false, false);
    CVarLookup("DamageFontFadeInTime")->Set(row.fadeIn, true, false, false);
    WorldTextReleaseFonts();
    WorldTextCreateFonts();
    EXPECT_EQ(WorldTextGetParams(3)->totalTime, row.wantTotal) << row.total;
    EXPECT_EQ(WorldTextGetParams(3)->fadeInTime, row.wantFadeIn) << row.fadeIn;
    HWORLDTEXT t = WorldTextCreate(3, "x", nullptr);
    EXPECT_NE(t, nullptr) << row.total;
    HandleClose(t);
  }
}

}  // namespace
