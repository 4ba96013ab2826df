// Skin compositing on pixel fixtures: layers and priorities, holds, the upper-leg chest rule,
// underwear, the guild emblem, the three drawing modes, every mip level, the uploads of dirty
// sections and the refusal of an occupied piece.
#include "Common/ComponentTestSupport.h"

#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/TexComponent.h"

#include <string>
#include <vector>

using namespace component_test;

namespace {

// Dresses a component with items and checks single pixels of the shared destination buffer. The
// fixture loads small tables, writes images of one colour and binds a component to a base texture.
// Adding, holding or removing items marks sections dirty, an update redraws those, and the colour
// found at a place tells which piece won there. The last three tests bypass items and hand images
// straight to the draw call, filling the destination themselves first.
constexpr uint32_t BASE   = 0x40102030;   // alpha 0x40, stored opaque: copied whole
constexpr uint32_t SHIRT  = 0x80FF0000;   // half-transparent red
constexpr uint32_t CHEST  = 0xFF00FF00;
constexpr uint32_t WRIST  = 0xFF0000FF;
constexpr uint32_t TABARD = 0xFF777777;
constexpr uint32_t BRA    = 0xFFABCDEF;
constexpr uint32_t EMBLEM = 0xFF224466;

const std::string FOLDER = "Item\\TextureComponents\\";

// Reference formula for one blended pixel: each colour channel moves towards the source by
// alpha/256, and d keeps its alpha. For BASE under SHIRT, a is 128: red 16 + (239 * 128 >> 8) =
// 135, green 32 - 16 = 16, blue 48 - 24 = 24, giving 0x40871018.
uint32_t Blend(uint32_t d, uint32_t s) {
  int32_t  a   = (int32_t)(s >> 24);
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Signed on purpose: sc - dc is negative where the source is darker, and the shift then rounds
    // down, not towards zero.
    int32_t dc = (int32_t)(d >> shift & 0xFF), sc = (int32_t)(s >> shift & 0xFF);
    out |= (uint32_t)((dc + (((sc - dc) * a) >> 8)) & 0xFF) << shift;
  }
  return out;
}

enum { SHIRT_DISPLAY = 1, CHEST_DISPLAY, WRIST_DISPLAY, TABARD_DISPLAY, SHOWS_UNDERWEAR, CHEST2_DISPLAY };

class TexComponent : public ComponentFixture {
protected:
  // Tables come first, then the two initialisers, then the images; the component is last because
  // it takes the finished base texture.
  void SetUp() override {
    ComponentFixture::SetUp();
    Races(1);
    Table(g_charTextureVariationsV2DB, "CharTextureVariationsV2.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("RaceID", 1).String("TextureName", "Skin\\Base.pxp");
      w.AddRow().Int("ID", 2).Int("RaceID", 1).Int("SectionID", 2).String("TextureName", "Skin\\Bra.pxp");
    });
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
      // Texture index 1 names the lower-arm image, 3 the upper-torso and 5 the upper-leg one,
      // matching the folders of the images below.
      w.AddRow().Int("ID", SHIRT_DISPLAY).String("Texture", 3, "Shirt").String("Texture", 1, "Shirt")
                .String("Texture", 5, "ShirtLeg");
      w.AddRow().Int("ID", CHEST_DISPLAY).String("Texture", 3, "Chest").String("Texture", 5, "ChestLeg");
      w.AddRow().Int("ID", WRIST_DISPLAY).String("Texture", 1, "Wrist");
      w.AddRow().Int("ID", TABARD_DISPLAY).String("Texture", 3, "Tabard").String("Texture", 5, "TabardLeg");
      w.AddRow().Int("ID", SHOWS_UNDERWEAR).Int("Flags", 2);
      w.AddRow().Int("ID", CHEST2_DISPLAY).String("Texture", 3, "Tabard");
    });
    CharCustomizationInitialize();
    ComponentCoreInitialize();
    Image("Skin\\Base.pxp", 256, 256, BASE, 0, true);
    Image("Skin\\Bra.pxp", 128, 64, BRA);
    // Eight alpha bits select blending; images left at 0 bits are copied whole, whatever alpha
    // their colour has.
    Image(FOLDER + "TorsoUpperTexture\\Shirt_U.pxp", 128, 64, SHIRT, 8);
    Image(FOLDER + "ArmLowerTexture\\Shirt_U.pxp", 128, 64, SHIRT, 8);
    Image(FOLDER + "LegUpperTexture\\ShirtLeg_M.pxp", 128, 64, SHIRT, 8);
    Image(FOLDER + "TorsoUpperTexture\\Chest_U.pxp", 128, 64, CHEST, 0, true);
    Image(FOLDER + "LegUpperTexture\\ChestLeg_U.pxp", 128, 64, CHEST);
    Image(FOLDER + "ArmLowerTexture\\Wrist_U.pxp", 128, 64, WRIST);
    Image(FOLDER + "TorsoUpperTexture\\Tabard_U.pxp", 128, 64, TABARD);
    Image(FOLDER + "LegUpperTexture\\TabardLeg_U.pxp", 128, 64, TABARD);
    m_base = TextureCreateNamed("Skin\\Base.pxp", 256, 256, GxTex_Argb8888, texture_test::Filter(GxTex_LinearMipNearest));
    m_c    = TexComponentCreate(m_base, 1, 0, 0, 0, 0);
  }
  void TearDown() override {
    HandleClose(m_c);
    HandleClose(m_base);
    ComponentCoreDestroy();
    CharCustomizationDestroy();
    ComponentFixture::TearDown();
  }
  // With refuse at 0 a new item replaces what occupies its piece; with 1 the old piece stays and
  // the refusal is written to m_status.
  void Add(int display, uint32_t type, int refuse = 0) {
    TexComponentAddItem(&m_status, 0, m_c, g_itemDisplayInfoDB.GetRecord(display), type, refuse);
  }
  void Update() { ASSERT_EQ(TexComponentUpdate(&m_status, m_c, 1), 1); }
  // Takes level 0 coordinates and shifts them down, so one place can be followed through the mips:
  // (128, 0) at level 3 is index 16 in a row of 32.
  static uint32_t Pixel(uint32_t x, uint32_t y, uint32_t level = 0) {
    const uint32_t* texels = static_cast<const uint32_t*>(TexComponentDestination()[level]);
    return texels[(y >> level) * (256 >> level) + (x >> level)];
  }

  HTEXTURE      m_base = nullptr;
  HTEXCOMPONENT m_c    = nullptr;
  CStatus       m_status;
};

}  // namespace

// Torso upper (128, 0): the base, a half-transparent shirt at layer 1, an opaque chest at layer 2.
TEST_F(TexComponent, OpaqueTopsHideLowerLayersAndBlendsKeepTheDestinationAlpha) {
  Update();
  EXPECT_EQ(Pixel(128, 0), BASE);
  EXPECT_EQ(Pixel(0, 0), BASE);
  Add(SHIRT_DISPLAY, 4);
  Update();
  EXPECT_EQ(Pixel(130, 5), Blend(BASE, SHIRT));
  EXPECT_EQ(Pixel(130, 5) >> 24, BASE >> 24);
  Add(CHEST_DISPLAY, 5);
  Update();
  // An opaque piece replaces the alpha as well: 0xFF now, where the blended shirt had kept the
  // base's 0x40.
  EXPECT_EQ(Pixel(130, 5), CHEST);
  for (uint32_t level = 1; level < 7; ++level)   // below, the sections share pixels
    EXPECT_EQ(Pixel(128, 0, level), CHEST + level) << level;
  EXPECT_EQ(Pixel(0, 0, 3), BASE + 3);   // the base's own level 3 outside the torso
  EXPECT_TRUE(m_status.IsEmpty());
}

TEST_F(TexComponent, AHeldPieceFallsToTheNextPriority) {
  Add(WRIST_DISPLAY, 9);     // arm lower, layer 1 priority 0
  Add(SHIRT_DISPLAY, 4);     // arm lower, layer 1 priority 1
  Update();
  // Within a layer just the piece of highest priority is drawn: the shirt blends over the base,
  // not over the wrist.
  EXPECT_EQ(Pixel(0, 64), Blend(BASE, SHIRT));
  // Takes the item type given to Add and a section. Only bit 1, the lower arm, turns dirty,
  // although the shirt covers other sections too.
  TexComponentHoldPiece(m_c, 4, 1);
  EXPECT_EQ(m_c->m_dirty, 1u << 1);
  Update();
  EXPECT_EQ(Pixel(0, 64), WRIST);
  TexComponentReleaseHolds(m_c);
  Update();
  EXPECT_EQ(Pixel(0, 64), Blend(BASE, SHIRT));
}

// Leg upper (128, 96): chest (2/1), shirt (2/0) and tabard (2/2) pieces.
TEST_F(TexComponent, TheChestHidesShirtAndTabardOnTheUpperLegEvenWhileHeld) {
  Add(SHIRT_DISPLAY, 4);
  Add(TABARD_DISPLAY, 19);
  Update();
  EXPECT_EQ(Pixel(128, 96), TABARD);
  Add(CHEST_DISPLAY, 5);
  Update();
  EXPECT_EQ(Pixel(128, 96), CHEST);
  TexComponentHoldPiece(m_c, 5, 7);
  Update();
  // The base shows, not the tabard: a held chest is not drawn itself but still suppresses the
  // other two pieces.
  EXPECT_EQ(Pixel(128, 96), BASE);
}

TEST_F(TexComponent, UnderwearShowsOnlyUnderAnItemThatShowsIt) {
  // The indices are section, layer and priority; the underwear piece exists from creation on and
  // is merely flagged as hidden.
  EXPECT_EQ(m_c->m_pieces[5][0][1].m_flags, PIECE_UNDERWEAR_HIDDEN);
  Update();
  EXPECT_EQ(Pixel(128, 0), BASE);
  Add(SHOWS_UNDERWEAR, 4);
  Update();
  EXPECT_EQ(Pixel(128, 0), BRA);
  TexComponentRemoveItem(m_c, g_itemDisplayInfoDB.GetRecord(SHOWS_UNDERWEAR), 4);
  Update();
  EXPECT_EQ(Pixel(128, 0), BASE);
  // Removals are counted against additions, so a second one asserts. The death test runs in a
  // child process and leaves m_c untouched.
  EXPECT_DEATH(TexComponentRemoveItem(m_c, g_itemDisplayInfoDB.GetRecord(SHOWS_UNDERWEAR), 4),
               "m_underwearHideCounts");
}

TEST_F(TexComponent, TheEmblemNeedsTheWholeDesign) {
  Image("Textures\\GuildEmblems\\Background_01_TU_U.pxp", 128, 64, EMBLEM);
  Add(TABARD_DISPLAY, 19);
  EXPECT_EQ(ComponentSetTabard(m_c, 1, 2, 3, 4, -1), 0);
  Update();
  EXPECT_EQ(Pixel(128, 0), TABARD);
  EXPECT_EQ(ComponentSetTabard(m_c, 1, 2, 3, 4, 5), 1);
  EXPECT_EQ(m_c->m_dirty, 1u << 5 | 1u << 6);
  Update();
  EXPECT_EQ(Pixel(128, 0), EMBLEM);
  ComponentAddTabardItem(0, m_c, g_itemDisplayInfoDB.GetRecord(TABARD_DISPLAY), 19);
  EXPECT_EQ(m_c->m_tabard[0], -1);
}

TEST_F(TexComponent, OnlyDirtySectionsAreRedrawnAndUploaded) {
  size_t before = Dev().m_texelUploads.size();
  Update();
  size_t uploads = Dev().m_texelUploads.size();
  // The first update finds every section dirty and makes one upload for each of the ten.
  EXPECT_EQ(uploads, before + 10);
  Add(WRIST_DISPLAY, 9);
  Update();
  EXPECT_EQ(Dev().m_texelUploads.size(), uploads + 1);
  const CGxDeviceTest::TexelUpload* last = Dev().LastTexelUpload(m_base->gxTex);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->levels.size(), 9u);
  // The stride is that of the whole level, 128 pixels of 4 bytes, although one section is sent.
  // The bytes likewise start at the level's origin, so index 64 * 256 = 16384 below is pixel (0,
  // 64).
  EXPECT_EQ(last->levels[1].stride, 128u * 4);
  EXPECT_EQ(texture_test::Pixel32(last->levels[0].bytes, 64 * 256), WRIST);
  Update();   // nothing dirty
  EXPECT_EQ(Dev().m_texelUploads.size(), uploads + 1);

  // A whole upload that the device asks for on its own redraws every section.
  memset(TexComponentDestination()[0], 0, 256 * 256 * 4);
  // No section is dirty and level 0 has just been zeroed, so both colours below can come back only
  // through a full redraw.
  Upload(m_base->gxTex);
  EXPECT_EQ(Pixel(0, 64), WRIST);
  EXPECT_EQ(Pixel(255, 255), BASE);
}

TEST_F(TexComponent, AnOccupiedPieceIsRefusedWithTheCheckOn) {
  Add(CHEST_DISPLAY, 5);
  Add(CHEST2_DISPLAY, 5, 1);
  EXPECT_EQ(texture_test::StatusText(m_status),
            "sec5 layer2 pri0 file\"" + FOLDER + "TorsoUpperTexture\\Tabard_U.PXP\"");
  Update();
  EXPECT_EQ(Pixel(128, 0), CHEST);
  Add(CHEST2_DISPLAY, 5, 0);   // without the check it replaces
  Update();
  EXPECT_EQ(Pixel(128, 0), TABARD);
}

TEST_F(TexComponent, OversizedImagesAreClipped) {
  Image(FOLDER + "ArmLowerTexture\\Wide_U.pxp", 512, 512, WRIST);
  Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).String("Texture", 1, "Wide");
  });
  // Leaves no section dirty, so the next update draws the lower arm alone and no other section's
  // base covers what spills past its edge.
  Update();
  Add(1, 9);
  Update();
  EXPECT_EQ(Pixel(0, 64), WRIST);
  EXPECT_EQ(Pixel(255, 255), WRIST);   // drawn past its section, inside the destination
  EXPECT_TRUE(Caught("clipped"));
}

TEST_F(TexComponent, CopyTakesEveryPiece) {
  Add(CHEST_DISPLAY, 5);
  HTEXTURE      other = TextureCreateNamed("Skin\\Other", 256, 256, GxTex_Argb8888, texture_test::Filter(GxTex_Linear));
  HTEXCOMPONENT copy  = TexComponentCreate(other, 1, 0, 0, 0, 0);
  ComponentCopy(copy, m_c);
  EXPECT_EQ(copy->m_pieces[5][2][0].m_image, m_c->m_pieces[5][2][0].m_image);
  EXPECT_EQ(copy->m_dirty, TEXCOMPONENT_ALL_SECTIONS);
  HandleClose(copy);
  HandleClose(other);
}

// Rows of every width blend as the formula says, whatever path a row takes.
TEST_F(TexComponent, BlendedRowsFollowTheFormula) {
  constexpr uint32_t WIDTH = 21;
  std::vector<uint32_t> src(WIDTH);
  uint32_t* dest = static_cast<uint32_t*>(TexComponentDestination()[0]);
  for (uint32_t i = 0; i < WIDTH; ++i) {
    uint32_t alpha = i == 0 ? 0 : i == 1 ? 255 : i * 12;
    src[i]  = alpha << 24 | (i * 37 & 0xFF) << 16 | (255 - i * 11) << 8 | (i * 90 & 0xFF);
    dest[i] = (i * 13 & 0xFF) << 24 | (200 - i * 9) << 16 | (i * 53 & 0xFF) << 8 | (i * 7 & 0xFF);
  }
  std::vector<uint32_t> before(dest, dest + WIDTH);
  void*       levels[1] = {src.data()};
  TEXTUREINFO info      = {WIDTH, 1, GxTex_Argb8888, 1, 0, 8};
  TexComponentDrawImage(info, levels, 0, 0);
  for (uint32_t i = 0; i < WIDTH; ++i) {
    uint32_t a        = src[i] >> 24;
    // The end values bypass the formula: at a = 255 a channel going from 0 to 255 would reach only
    // 255 * 255 >> 8 = 254, while full alpha must give the source colour exactly. The
    // destination's alpha is kept in all three cases.
    uint32_t expected = a == 0 ? before[i] : a == 255 ? (before[i] & 0xFF000000u) | (src[i] & 0xFFFFFFu)
                                                     : Blend(before[i], src[i]);
    EXPECT_EQ(dest[i], expected) << i;
  }
}

// Every alpha against every pair of source and destination channel values, in whole rows as the
// wide paths take them: column x blends with alpha x, row y carries the source value y.
TEST_F(TexComponent, BlendedImagesMatchTheFormulaForEveryValue) {
  constexpr uint32_t SIDE = 256;
  std::vector<uint32_t> src(SIDE * SIDE);
  for (uint32_t y = 0; y < SIDE; ++y)
    for (uint32_t x = 0; x < SIDE; ++x)
      src[y * SIDE + x] = x << 24 | y << 16 | (255 - y) << 8 | (y * 37 & 0xFF);
  uint32_t*   dest      = static_cast<uint32_t*>(TexComponentDestination()[0]);
  void*       levels[1] = {src.data()};
  TEXTUREINFO info      = {SIDE, SIDE, GxTex_Argb8888, 1, 0, 8};
  uint32_t    wrong     = 0;
  // Alpha varies by column, source by row and destination by v, so 256 * 65536 = 16777216 pixels
  // cover every combination in each colour channel.
  for (uint32_t v = 0; v < 256; ++v) {
    for (uint32_t i = 0; i < SIDE * SIDE; ++i)
      dest[i] = (i & 0xFF) << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
    TexComponentDrawImage(info, levels, 0, 0);
    for (uint32_t i = 0; i < SIDE * SIDE; ++i) {
      uint32_t before = (i & 0xFF) << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
      uint32_t a      = src[i] >> 24;
      uint32_t expected = a == 0 ? before : a == 255 ? (before & 0xFF000000u) | (src[i] & 0xFFFFFFu)
                                                     : Blend(before, src[i]);
      if (dest[i] != expected && wrong++ < 5)
        ADD_FAILURE() << "destination value " << v << ", pixel " << i << ": " << std::hex << dest[i] << " not "
                      << expected;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Opaque images of every row width, at odd places and past the destination's edge, copy exactly
// their clipped rectangle at both levels they have and leave every other pixel as it was.
TEST_F(TexComponent, OpaqueImagesCopyTheirClippedRectangleExactly) {
  struct Place { uint32_t width, height, x, y; };
  // The last place is cut on both axes: 64x16 at (220, 250) leaves 36x6 pixels, and at level 1,
  // starting at (110, 125), 18x3.
  const Place places[] = {{1, 3, 5, 7}, {3, 2, 0, 0}, {4, 4, 9, 1}, {7, 5, 2, 3}, {8, 2, 16, 8}, {13, 3, 1, 11},
                          {21, 6, 30, 2}, {77, 9, 3, 40}, {71, 2, 0, 20}, {128, 64, 128, 0}, {64, 16, 220, 250}};
  for (const Place& p : places) {
    std::vector<uint32_t> level0(p.width * p.height), level1(std::max(p.width / 2, 1u) * std::max(p.height / 2, 1u));
    // Each pixel carries its own index in the low 16 bits, enough for the largest image's 8192
    // pixels. Level 1 differs in alpha and holds the height, so swapped levels or shifted rows
    // show up.
    for (uint32_t i = 0; i < level0.size(); ++i)
      level0[i] = 0xFF000000u | (p.width << 16) | i;
    for (uint32_t i = 0; i < level1.size(); ++i)
      level1[i] = 0xFE000000u | (p.height << 16) | i;
    void* const levels[2]  = {level0.data(), level1.data()};
    TEXTUREINFO info       = {p.width, p.height, GxTex_Argb8888, 2, 1, 0};
    for (uint32_t l = 0; l < 2; ++l)
      for (uint32_t i = 0; i < (256u >> l) * (256u >> l); ++i)
        static_cast<uint32_t*>(TexComponentDestination()[l])[i] = 0x12345678u ^ i;
    TexComponentDrawImage(info, levels, (int32_t)p.x, (int32_t)p.y);
    uint32_t wrong = 0;
    for (uint32_t l = 0; l < 2; ++l) {
      uint32_t side = 256 >> l, w = std::max(p.width >> l, 1u), h = std::max(p.height >> l, 1u);
      const uint32_t* src = static_cast<const uint32_t*>(levels[l]);
      const uint32_t* dst = static_cast<const uint32_t*>(TexComponentDestination()[l]);
      for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
          // The unsigned difference wraps left of the image: x = 0 with p.x = 5 gives 4294967291,
          // which fails fx < w. One comparison thus covers both edges.
          uint32_t fx = x - (p.x >> l), fy = y - (p.y >> l);
          uint32_t expected = fx < w && fy < h ? src[fy * w + fx] : 0x12345678u ^ (y * side + x);
          if (dst[y * side + x] != expected && wrong++ < 3)
            ADD_FAILURE() << p.width << "x" << p.height << " at " << p.x << "," << p.y << ", level " << l
                          << ", pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0u) << p.width << "x" << p.height;
  }
}
