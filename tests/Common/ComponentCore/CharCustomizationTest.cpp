// Customization tables over small generated tables: the build order and its checks, the
// counts, indices taken modulo their lists, and what the dressing functions put on a model.
#include "Common/ComponentTestSupport.h"

#include "Common/ComponentCore/CharCustomization.h"
#include "ModelFiles.h"

#include <string>

using namespace component_test;

namespace {

// Small database tables are written, built into customization data and then queried, or applied to
// a generated character model. A test loads its races and variations first and calls
// CharCustomizationInitialize afterwards, because the build reads the tables as they stand at that
// moment. The fixture starts and stops the model system, while each test closes the handles it
// obtained. Bad rows and bad arguments fall into two groups, those that are only reported and
// those that end the process, and the tests keep the two apart.
struct Variation {
  int         race, sex, section, variation, color, npc;
  std::string texture;
};

class CharCustomization : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    ModelInitialize();
  }
  // The model system and the customization data are taken down while the shared fixture still
  // stands. The destroy call also runs after tests that never initialized in this process, such as
  // the one made of death checks.
  void TearDown() override {
    ModelDestroy();
    CharCustomizationDestroy();
    ComponentFixture::TearDown();
  }
  // Record IDs count up from 1 in the order given, so a row's place in the vector is its place in
  // the table. The duplicate test and the row numbers in the reports depend on that order.
  void Variations(const std::vector<Variation>& rows) {
    Table(g_charTextureVariationsV2DB, "CharTextureVariationsV2.dbc", [&](DbcWriter& w) {
      int id = 1;
      for (const Variation& v : rows)
        w.AddRow().Int("ID", id++).Int("RaceID", v.race).Int("SexID", v.sex).Int("SectionID", v.section)
                  .Int("VariationID", v.variation).Int("ColorIndex", v.color).Int("IsNPC", v.npc)
                  .String("TextureName", v.texture);
    });
  }
  // Skins of race 1, sex 0: 5 player colours; underwear upper body in the same colours.
  std::vector<Variation> Skins() {
    std::vector<Variation> rows;
    for (int c = 0; c < 5; ++c) {
      rows.push_back({1, 0, 0, 0, c, 0, "Skin0" + std::to_string(c)});
      rows.push_back({1, 0, 2, 0, c, 0, "Bra0" + std::to_string(c)});
    }
    return rows;
  }
  // A loaded character model with the body and skin-extra slots.
  HMODEL Model() {
    // The load is driven to its end before returning, so callers can look at the texture slots at
    // once. EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a handle. The caller closes the model.
    MDLGENDESC character;
    character.replaceables = {REPLACEABLE_BODY, REPLACEABLE_SKIN_EXTRA};
    EXPECT_TRUE(ModelFileWrite(m_dir.Path(), "Character\\Test.mdx", character));
    MODELCREATEPARAMS params;
    params.flags = 0x2000;   // the cube when it cannot be loaded
    HMODEL model = ModelCreate("Character\\Test.mdx", &params, nullptr);
    EXPECT_TRUE(ModelFilesLoadAll() && ModelIsLoaded(model, 0));
    return model;
  }
};

}  // namespace

TEST_F(CharCustomization, SkinColoursAreTakenModuloTheirCount) {
  Races(2);
  Variations(Skins());
  CharCustomizationInitialize();
  uint32_t player = 0, npc = 0;
  CharCustomizationGetNumSkinColors(1, 0, &player, &npc);
  EXPECT_EQ(player, 5u);
  EXPECT_EQ(npc, 0u);
  char name[64];
  // Colour 7 of 5 wraps to 7 mod 5 = 2, hence "Bra02". The skin below is asked for with the same 7
  // and has to land on the same colour, or body and underwear would not match.
  ASSERT_EQ(CharCustomizationGetUnderwearTexture(1, 0, 7, 0, 0, name, sizeof name), 1);
  EXPECT_STREQ(name, "Bra02");
  EXPECT_EQ(CharCustomizationGetUnderwearTexture(1, 0, 7, 1, 0, name, sizeof name), 0);   // no lower-body set

  HMODEL    model = Model();
  // Taken before the call, so that the check below can tell an untouched slot from one that was
  // filled again.
  CTexture* extra = ModelSlotTextures(model)[REPLACEABLE_SKIN_EXTRA];
  HTEXTURE  body  = CharCustomizationSetBaseTextures(model, 1, 0, 7, 0);
  ASSERT_NE(body, nullptr);
  EXPECT_STREQ(TextureGetName(body), "Skin02");
  ASSERT_NE(body->gxTex, nullptr);
  EXPECT_EQ(body->gxTex->m_format, GxTex_Argb1555);
  EXPECT_EQ(body->gxTex->m_width, 256u);
  EXPECT_EQ(body->gxTex->m_flags.m_filter, (uint32_t)GxTex_LinearMipNearest);
  EXPECT_EQ(ModelSlotTextures(model)[REPLACEABLE_BODY], body);
  EXPECT_EQ(ModelSlotTextures(model)[REPLACEABLE_SKIN_EXTRA], extra) << "no extra skin texture: the file's stays";
  HandleClose(body);

  // With no callback the filter above was LinearMipNearest; the trilinear flag makes the step
  // between mip levels linear too. The callback outlives the call, so it is cleared straight
  // afterwards to keep it from affecting later textures.
  CharCustomizationSetWorldFlagsProc([] { return WORLD_RENDER_TRILINEAR; });
  body = CharCustomizationSetBaseTextures(model, 1, 0, 0, 0);
  CharCustomizationSetWorldFlagsProc(nullptr);
  EXPECT_EQ(body->gxTex->m_flags.m_filter, (uint32_t)GxTex_LinearMipLinear);
  HandleClose(body);
  HandleClose(model);
}

TEST_F(CharCustomization, TheEarlierOfTwoDuplicateRecordsWins) {
  Races(1);
  // Rows are taken last to first, so "First" is stored after "Second" and replaces it.
  Variations({{1, 0, 0, 0, 0, 0, "First"}, {1, 0, 0, 0, 0, 0, "Second"}});
  CharCustomizationInitialize();
  EXPECT_STREQ(CharCustomizationGetTextureName(1, 0, 0, 0, 0), "First");
}

TEST_F(CharCustomization, HairAndFacialHair) {
  Races(2);
  Variations(Skins());
  Table(g_charHairGeosetsDB, "CharHairGeosets.dbc", [](DbcWriter& w) {
    // Only variations 0 and 2 have rows, yet the count is 3, the highest variation plus one. Flags
    // 1 on the second row is kept as the sign of the entry: the raw entry reads -5, while the
    // plain geoset query gives 5.
    w.AddRow().Int("ID", 1).Int("RaceID", 1).Int("SexID", 0).Int("VariationID", 0).Int("GeosetID", 3);
    w.AddRow().Int("ID", 2).Int("RaceID", 1).Int("SexID", 0).Int("VariationID", 2).Int("GeosetID", 5).Int("Flags", 1);
  });
  Table(g_characterFacialHairStylesDB, "CharacterFacialHairStyles.dbc", [](DbcWriter& w) {
    w.AddRow().Int("RaceID", 1).Int("SexID", 0).Int("VariationID", 1).Int("Geoset", 0, 4).Int("Geoset", 1, 5)
              .Int("Geoset", 2, 6);
    w.AddRow().Int("RaceID", 1).Int("SexID", 2).Int("VariationID", 0).Int("Geoset", 0, 9);   // sex 2: skipped
  });
  CharCustomizationInitialize();

  EXPECT_EQ(CharCustomizationGetNumHairStyles(1, 0), 3u);
  EXPECT_EQ(CharCustomizationGetHairGeoset(1, 0, 0), 3u);
  EXPECT_EQ(CharCustomizationGetHairGeoset(1, 0, 5), 5u);   // style 5 mod 3: the scalp entry
  EXPECT_EQ(CharCustomizationGetHairGeosetEntry(1, 0, 2), -5);
  // Race 2 has no hair rows and so a count of 0. The answer has to be 0 without taking the style
  // modulo that count.
  EXPECT_EQ(CharCustomizationGetHairGeoset(2, 0, 1), 0u);   // no styles
  EXPECT_EQ(CharCustomizationGetHairGeoset(1, 1, 1), 0u);

  uint32_t g[3] = {1, 1, 1};
  EXPECT_EQ(CharCustomizationGetNumFacialHairStyles(1, 0), 2u);
  // Only variation 1 has a row, so there are 2 styles and 3 mod 2 = 1 selects it.
  ASSERT_EQ(CharCustomizationGetFacialHair(1, 0, 3, g), 1);
  EXPECT_EQ(g[0], 5u);   // first value + 1
  EXPECT_EQ(g[1], 7u);   // third value + 1
  EXPECT_EQ(g[2], 6u);   // second value + 1
  g[0] = g[1] = g[2] = 1;
  EXPECT_EQ(CharCustomizationGetFacialHair(1, 1, 0, g), 0);
  EXPECT_EQ(CharCustomizationGetFacialHair(1, 2, 0, g), 0);
  EXPECT_EQ(g[0] + g[1] + g[2], 3u);   // the callers' defaults stay
}

// The group pass gives the lower face as many variations as the upper face; NPC variations follow
// the player ones and bound the player faces.
TEST_F(CharCustomization, FacesWidenedByTheGroupAndBoundedByNpcVariations) {
  Races(1);
  // The upper face (section 5) starts with 4 variations in one colour, the lower face (section 4)
  // with 1 variation in two colours. After the group pass both are 4 by 2. Variations 2 and 3 are
  // the NPC ones, so 2 is where the player faces end.
  std::vector<Variation> rows = Skins();
  for (int v = 0; v < 4; ++v)
    rows.push_back({1, 0, 5, v, 0, v >= 2, "Up" + std::to_string(v)});
  rows.push_back({1, 0, 4, 0, 1, 0, "Low0"});
  Variations(rows);
  CharCustomizationInitialize();
  uint32_t player = 0, npc = 0;
  CharCustomizationGetNumFaces(1, 0, &player, &npc);   // would be fatal without the widening
  EXPECT_EQ(player, 2u);
  EXPECT_EQ(npc, 2u);
  EXPECT_STREQ(CharCustomizationGetTextureName(1, 0, 4, 3, 0), "");     // an added, empty entry
  EXPECT_STREQ(CharCustomizationGetTextureName(1, 0, 5, 1, 1), "");     // colours widened to 2
  EXPECT_STREQ(CharCustomizationGetTextureName(1, 0, 4, 0, 1), "Low0");

  HMODEL        model = Model();
  HTEXTURE      base  = TextureCreateNamed("Skin00", 256, 256, GxTex_Argb8888, texture_test::Filter(GxTex_Linear));
  // The component core has to be up before a component is created, and the component is closed
  // before the core goes down again.
  ComponentCoreInitialize();
  HTEXCOMPONENT c = TexComponentCreate(base, 1, 0, 0, 0, 0);
  CharCustomizationAddFace(model, c, 1, 0, 101, 0, 1);   // NPC face 1 = variation 3
  EXPECT_STREQ(c->m_faceUpper, "Up3");
  CharCustomizationAddFace(model, c, 1, 0, 3, 0, 0);     // a player has 2 faces: 3 mod 2
  EXPECT_STREQ(c->m_faceUpper, "Up1");
  // Checked after the second call: the piece has to follow the change of face and no longer name
  // "Up3".
  EXPECT_STREQ(c->m_pieces[3][0][3].m_name, "Up1");
  HandleClose(c);
  ComponentCoreDestroy();
  HandleClose(base);
  HandleClose(model);
}

TEST_F(CharCustomization, OutsideIndicesAreReportedNotFatal) {
  Races(1);
  Variations({{1, 0, 0, 0, 0, 0, "Skin"}, {1, 0, 0, 0, 100000, 0, "Huge"}, {1, 0, 6, 300, 0, 0, "Huge"}});
  CharCustomizationInitialize();
  // Reports count rows from 0, so row 2 is the one with variation 300 and row 1 the one with
  // colour 100000. Both are left out and the start goes on.
  EXPECT_TRUE(Caught("CharTextureVariationsV2.dbc row 2"));
  EXPECT_TRUE(Caught("CharTextureVariationsV2.dbc row 1"));
  EXPECT_EQ(CharCustomizationGetNumHairColors(1, 0), 0u);
  s_messages.clear();
  // The 9s show that refused calls still write their outputs: the sum is 0 only if both were
  // overwritten. The messages were cleared just before, so the list below holds nothing from the
  // start.
  uint32_t player = 9, npc = 9;
  CharCustomizationGetNumSkinColors(0, 0, &player, &npc);
  CharCustomizationGetNumSkinColors(2, 0, &player, &npc);
  EXPECT_EQ(CharCustomizationGetNumHairStyles(1, 3), 0u);
  EXPECT_EQ(player + npc, 0u);
  EXPECT_EQ(s_messages, (std::vector<std::string>{"CHARCOMPONENTBADPARAM|raceID != 0",
                                                  "CHARCOMPONENTBADPARAM|raceID <= (uint)g_chrRacesDB.GetMaxID()",
                                                  "CHARCOMPONENTBADPARAM|sexID < UNITSEX_LAST"}));
}

TEST_F(CharCustomization, InconsistentTablesStopTheStart) {
  Races(1);
  struct Case {
    std::vector<Variation> rows;
    const char*            text;
  };
  const Case cases[] = {
    {{{2, 0, 0, 0, 0, 0, "x"}}, "rec->m_RaceID < numRaces"},
    {{{1, 3, 0, 0, 0, 0, "x"}}, "rec->m_SexID < UNITSEX_LAST"},
    {{{1, 0, 11, 0, 0, 0, "x"}}, "rec->m_SectionID < CHARTEXTURESECTION_NUM"},
    // Taken last to first: the NPC variation 1 is seen before the player variation 2.
    {{{1, 0, 5, 2, 0, 0, "player"}, {1, 0, 5, 1, 0, 1, "npc"}}, "rec->m_VariationID < sexVar.firstNPCVar"},
  };
  // Each death check runs in a child process, so a failed start leaves nothing behind here and the
  // next case can simply replace the table.
  for (const Case& c : cases) {
    Variations(c.rows);
    EXPECT_DEATH(CharCustomizationInitialize(), c.text);
  }
  Table(g_charHairGeosetsDB, "CharHairGeosets.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).Int("RaceID", 1).Int("VariationID", -1);
  });
  // The last case's bad rows are still loaded and would stop the start with their own message;
  // emptying the table lets the hair check be the one that fails.
  Variations({});
  EXPECT_DEATH(CharCustomizationInitialize(), "rec->m_VariationID >= 0");
}
