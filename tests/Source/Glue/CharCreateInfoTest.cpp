// The character-creation state over generated tables and models: the race list by faction
// group, classes, selecting race, sex and class, cycling, the models at the frame's link point,
// outfits, facing and the creation request with its name check.
#include "Source/Glue/GlueTestSupport.h"

#include "Glue/CharCreateInfo.h"

#include "Common/ComponentCore/CharCustomization.h"

using namespace glue_test;

namespace {

class CharCreateInfoTest : public GlueFixture {
protected:
  void SetUp() override {
    GlueFixture::SetUp();
    // Races 1 and 2 are playable, 3 is not; the second group in the table comes first in the list.
    Table(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("FactionID", 100).Int("MaleDisplayID", 10).Int("FemaleDisplayID", 11)
                .String("ClientPrefix", "Hu").String("ClientFileString", "Human").String("Name", 0, "Human");
      w.AddRow().Int("ID", 2).Int("FactionID", 200).Int("MaleDisplayID", 10).Int("FemaleDisplayID", 13)
                .String("ClientPrefix", "Or").String("ClientFileString", "Orc").String("Name", 0, "Orc");
      w.AddRow().Int("ID", 3).Int("Flags", 1).Int("FactionID", 100).String("ClientPrefix", "Np");
    });
    Table(g_factionTemplateDB, "FactionTemplate.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 100).Int("FactionGroup", 1 << 1);
      w.AddRow().Int("ID", 200).Int("FactionGroup", 1 << 2);
    });
    Table(g_factionGroupDB, "FactionGroup.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("MaskID", 0).String("InternalName", "Player");
      w.AddRow().Int("ID", 3).Int("MaskID", 2).String("InternalName", "Horde").String("Name", 0, "Horde");
      w.AddRow().Int("ID", 2).Int("MaskID", 1).String("InternalName", "Alliance").String("Name", 0, "Alliance");
    });
    Table(g_chrClassesDB, "ChrClasses.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("Name", 0, "Warrior");
      w.AddRow().Int("ID", 2).String("Name", 0, "Mage");
    });
    Table(g_charBaseInfoDB, "CharBaseInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Byte("RaceID", 0, 1).Byte("ClassID", 0, 1);
      w.AddRow().Byte("RaceID", 0, 2).Byte("ClassID", 0, 1);
      w.AddRow().Byte("RaceID", 0, 1).Byte("ClassID", 0, 2);
    });
    Table(g_creatureDisplayInfoDB, "CreatureDisplayInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 10).Int("ModelID", 20);
      w.AddRow().Int("ID", 11).Int("ModelID", 21);
      w.AddRow().Int("ID", 13).Int("ModelID", 99);   // no such model record
    });
    Table(g_creatureModelDataDB, "CreatureModelData.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 20).String("ModelName", "Male.mdx");
      w.AddRow().Int("ID", 21).String("ModelName", "Female.mdx");
    });
    // Human males have three outfits as warriors and none as mages; females one.
    Table(g_charStartOutfitDB, "CharStartOutfit.dbc", [](DbcWriter& w) {
      for (int outfit = 0; outfit < 3; ++outfit) {
        DbcRow& row = w.AddRow().Int("ID", 1 + outfit).Byte("RaceID", 0, 1).Byte("ClassID", 0, 1).Byte("SexID", 0, 0)
                               .Byte("OutfitID", 0, (uint8_t)outfit);
        for (uint32_t i = 0; i < 12; ++i)
          row.Int("ItemID", i, -1).Int("DisplayItemID", i, -1).Int("InventoryType", i, -1);
        if (outfit == 1)
          row.Int("ItemID", 0, 5).Int("DisplayItemID", 0, 77).Int("InventoryType", 0, 5);   // no such display
      }
      DbcRow& row = w.AddRow().Int("ID", 9).Byte("RaceID", 0, 1).Byte("ClassID", 0, 1).Byte("SexID", 0, 1);
      for (uint32_t i = 0; i < 12; ++i)
        row.Int("ItemID", i, -1).Int("DisplayItemID", i, -1).Int("InventoryType", i, -1);
    });
    // Three hair styles for human males, one for females.
    Table(g_charHairGeosetsDB, "CharHairGeosets.dbc", [](DbcWriter& w) {
      for (int v = 0; v < 3; ++v)
        w.AddRow().Int("ID", 1 + v).Int("RaceID", 1).Int("SexID", 0).Int("VariationID", v).Int("GeosetID", 1 + v);
      w.AddRow().Int("ID", 9).Int("RaceID", 1).Int("SexID", 1).Int("VariationID", 0).Int("GeosetID", 1);
    });
    // One skin colour for every race and sex.
    Table(g_charTextureVariationsV2DB, "CharTextureVariationsV2.dbc", [](DbcWriter& w) {
      int id = 1;
      for (int race = 1; race <= 2; ++race)
        for (int sex = 0; sex < 2; ++sex)
          w.AddRow().Int("ID", id++).Int("RaceID", race).Int("SexID", sex).Int("SectionID", 0).Int("VariationID", 0)
                    .Int("ColorIndex", 0).String("TextureName", "Skin");
    });
    CharCustomizationInitialize();
    WriteModel("Male.mdx");
    WriteModel("Female.mdx");
    WriteScene("Scene.mdx");
    // The tables are read when the interface is built.
    CGlueMgr::Suspend();
    CGlueMgr::Resume();
    Events();
  }
  void TearDown() override {
    CharCustomizationDestroy();
    GlueFixture::TearDown();
  }
  void WithScene() {
    ASSERT_EQ(Run("SetCharCustomizeFrame('Recorder') SetCharCustomizeBackground('Scene.mdx')"), "");
    ASSERT_NE(CharCreateInfo::Background(), nullptr);
  }
  // "<link>:<file>;" of each model in the scene once every model has loaded.
  std::string Attached() {
    EXPECT_TRUE(ModelFilesLoadAll());
    std::string names;
    for (const ModelChild& c : ModelChildren(CharCreateInfo::Background()))
      names += std::to_string(c.linkPoint) + ":" + ModelFileName(c.child) + ";";
    return names;
  }
};

TEST_F(CharCreateInfoTest, RacesByFactionGroupAndTheirClasses) {
  EXPECT_EQ(Eval("GetAvailableRaces()"), "Orc,Human");
  EXPECT_EQ(Eval("GetSelectedRace()"), "0,nil");
  EXPECT_EQ(Eval("GetNameForRace()"), "nil,nil");
  EXPECT_EQ(Eval("GetFactionForRace()"), "nil,nil");
  EXPECT_EQ(Eval("GetClassesForRace()"), "");
  struct Case {
    const char* select;
    const char* race;
    const char* name;
    const char* faction;
    const char* classes;
  };
  const Case cases[] = {
    {"SetSelectedRace(2)", "2,Human", "Human,Human", "Alliance,Alliance", "Warrior,Mage"},
    {"SetSelectedRace(1)", "1,Orc", "Orc,Orc", "Horde,Horde", "Warrior"},
    {"SetSelectedRace(3)", "1,Orc", "Orc,Orc", "Horde,Horde", "Warrior"},   // out of range: kept
    {"SetSelectedRace(0/0)", "1,Orc", "Orc,Orc", "Horde,Horde", "Warrior"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    EXPECT_EQ(Run(c.select), "");
    EXPECT_EQ(Eval("GetSelectedRace()"), c.race);
    EXPECT_EQ(Eval("GetNameForRace()"), c.name);
    EXPECT_EQ(Eval("GetFactionForRace()"), c.faction);
    EXPECT_EQ(Eval("GetClassesForRace()"), c.classes);
  }
  EXPECT_EQ(CharCreateInfo::Model(0), nullptr) << "selecting the race alone builds no model";
  const char* usage[] = {"SetSelectedRace()", "SetSelectedSex('x')", "SetSelectedClass()", "HasCharCustomization()",
                         "CycleCharCustomization(1)", "SetCharacterFacing()", "SetCharCustomizeFrame()",
                         "SetCharCustomizeBackground()"};
  for (const char* call : usage)
    EXPECT_NE(Run(call).find("Usage: "), std::string::npos) << call;
}

TEST_F(CharCreateInfoTest, ModelsFollowTheChoices) {
  Run("SetSelectedRace(2)");
  // Without a frame the model is built but hangs nowhere.
  EXPECT_EQ(Run("UpdateCustomizationBackground()"), "");
  ASSERT_NE(CharCreateInfo::Model(0), nullptr);
  EXPECT_EQ(ModelFileName(CharCreateInfo::Model(0)), "Male.mdx");
  EXPECT_EQ(Eval("GetSelectedClass()"), "1,Warrior");
  WithScene();
  EXPECT_EQ(Attached(), "");
  EXPECT_EQ(Run("UpdateCustomizationBackground()"), "");
  EXPECT_EQ(Attached(), "0:Male.mdx;");
  // Selecting the sex builds and attaches its model; the same sex again does nothing.
  EXPECT_EQ(Run("SetSelectedSex(2)"), "");
  EXPECT_EQ(Eval("GetSelectedSex()"), "2");
  EXPECT_EQ(Attached(), "0:Female.mdx;");
  HMODEL female = CharCreateInfo::Model(1);
  EXPECT_EQ(Run("SetSelectedSex(2) SetSelectedSex(3) SetSelectedSex(0) SetSelectedSex(-1)"), "");
  EXPECT_EQ(CharCreateInfo::Model(1), female);
  EXPECT_EQ(Eval("GetSelectedSex()"), "2");
  // A race change alters the classes, not the models, until the background is updated.
  EXPECT_EQ(Run("SetSelectedRace(1)"), "");
  EXPECT_EQ(Eval("GetClassesForRace()"), "Warrior");
  EXPECT_EQ(CharCreateInfo::Model(1), female);
  EXPECT_EQ(Attached(), "0:Female.mdx;");
  // Orc females have no model record: refused with a message, nothing attached.
  EXPECT_EQ(Run("UpdateCustomizationBackground()"), "");
  EXPECT_EQ(CharCreateInfo::Model(1), nullptr);
  EXPECT_EQ(Attached(), "");
  EXPECT_TRUE(component_test::Caught("Error, model name for player race 2 and sex 1 not found!"));
  EXPECT_EQ(Run("SetSelectedSex(1)"), "");
  EXPECT_EQ(Attached(), "0:Male.mdx;");
  // A model frame shows the scene, and so the character in it.
  CSimpleModel* stage = ModelFrame("Stage");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(Run("SetCharCustomizeFrame('Stage') SetCharCustomizeBackground('Scene.mdx') ResetCharCustomize()"), "");
  ASSERT_NE(CharCreateInfo::Background(), nullptr);
  EXPECT_EQ(stage->m_model, CharCreateInfo::Background());
  EXPECT_NE(Attached(), "");
}

TEST_F(CharCreateInfoTest, CyclingAndClasses) {
  Run("SetSelectedRace(2) UpdateCustomizationBackground()");
  // Human males: three hair styles, three warrior outfits, nothing else.
  EXPECT_EQ(Eval("HasCharCustomization(3), HasCharCustomization(6), HasCharCustomization(1), "
                 "HasCharCustomization(0), HasCharCustomization(9)"),
            "1,1,nil,nil,nil");
  uint32_t style = CharCreateInfo::Customize(0).hairStyle;
  struct Step {
    const char* call;
    int         hairSteps;   // the style's change, mod 3
  };
  const Step steps[] = {
    {"CycleCharCustomization(3, 0)", 0}, {"CycleCharCustomization(3, 5)", 1}, {"CycleCharCustomization(3, 1)", 1},
    {"CycleCharCustomization(3, -7)", -1}, {"CycleCharCustomization(1, 1)", 0}, {"CycleCharCustomization(0/0, 1)", 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Run(s.call), "");
    style = (uint32_t)((int)style + 3 + s.hairSteps) % 3;
    EXPECT_EQ(CharCreateInfo::Customize(0).hairStyle, style) << s.call;
  }
  // The idle animation keeps its place across a change.
  ASSERT_NE(CharCreateInfo::Model(0), nullptr);
  ModelSetAnimationTime(CharCreateInfo::Model(0), 567, 0);
  int32_t kept = ModelGetAnimationTime(CharCreateInfo::Model(0), 0);
  Run("CycleCharCustomization(3, 1)");
  EXPECT_EQ(ModelGetAnimationTime(CharCreateInfo::Model(0), 0), kept);
  // Outfits: 0 -> 1 (whose item display is missing: a warning, the model stays undressed) -> 2 -> 0.
  EXPECT_EQ(CharCreateInfo::Customize(0).outfit, 0u);
  Run("CycleCharCustomization(6, 1)");
  EXPECT_EQ(CharCreateInfo::Customize(0).outfit, 1u);
  EXPECT_TRUE(component_test::Caught("ITEMDISPLAYNOTFOUND|77"));
  Run("CycleCharCustomization(6, 9) CycleCharCustomization(6, 1)");
  EXPECT_EQ(CharCreateInfo::Customize(0).outfit, 0u);
  Run("CycleCharCustomization(6, -1)");
  EXPECT_EQ(CharCreateInfo::Customize(0).outfit, 2u);
  // Mages have no outfit rows: the model stays undressed and the outfit is 0.
  EXPECT_EQ(Run("SetSelectedClass(2)"), "");
  EXPECT_EQ(Eval("GetSelectedClass()"), "2,Mage");
  EXPECT_EQ(CharCreateInfo::Customize(0).classId, 2u);
  EXPECT_EQ(CharCreateInfo::Customize(1).classId, 2u);
  EXPECT_EQ(CharCreateInfo::Customize(0).outfit, 0u);
  EXPECT_EQ(Eval("HasCharCustomization(6)"), "nil");
  ASSERT_TRUE(ModelFilesLoadAll());
  EXPECT_EQ(ModelChildren(CharCreateInfo::Model(0)).size(), 0u);
  // The same class, or one past the list, does nothing.
  EXPECT_EQ(Run("SetSelectedClass(2) SetSelectedClass(3) SetSelectedClass(0)"), "");
  EXPECT_EQ(Eval("GetSelectedClass()"), "2,Mage");
  // Females have one hair style: not cycled.
  Run("SetSelectedClass(1) SetSelectedSex(2)");
  EXPECT_EQ(Eval("HasCharCustomization(3)"), "nil");
  uint32_t before = CharCreateInfo::Customize(1).hairStyle;
  Run("CycleCharCustomization(3, 1)");
  EXPECT_EQ(CharCreateInfo::Customize(1).hairStyle, before);
  // Randomizing picks values within the counts and keeps the model.
  HMODEL model = CharCreateInfo::Model(1);
  for (int i = 0; i < 8; ++i) {
    Run("RandomizeCharCustomization()");
    EXPECT_EQ(CharCreateInfo::Customize(1).hairStyle, 0u);
    EXPECT_EQ(CharCreateInfo::Customize(1).outfit, 0u);
  }
  EXPECT_EQ(CharCreateInfo::Model(1), model);
}

TEST_F(CharCreateInfoTest, Facing) {
  // The facing is kept as given, in degrees.
  WithScene();
  EXPECT_EQ(Run("SetCharacterFacing(90)"), "");
  EXPECT_EQ(Eval("GetCharacterFacing()"), "90");   // 90 x 0.017453292 kept in float, then x 57.29578
  EXPECT_EQ(Run("SetCharacterFacing(1/0)"), "");
  EXPECT_EQ(Eval("GetCharacterFacing()"), "0");
}

TEST_F(CharCreateInfoTest, CreatingACharacter) {
  Run("SetSelectedRace(2) UpdateCustomizationBackground()");
  Events();
  // A rejected name opens the dialog with the problem's text and sends nothing.
  s_stub.nameResult = CHAR_NAME_TOO_SHORT;
  EXPECT_EQ(Run("CreateCharacter('A')"), "");
  EXPECT_EQ(Events(), "OPEN_STATUS_DIALOG(OKAY,Too short);");
  EXPECT_EQ(s_stub.Count("CreateCharacter"), 0u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  // A valid one: the name, then race, class, sex, skin, face, hair style, hair colour, facial hair, outfit.
  s_stub.nameResult = CHAR_NAME_SUCCESS;
  Run("CycleCharCustomization(6, 1) CycleCharCustomization(3, 1)");
  const CHARCUSTOMIZE& c = CharCreateInfo::Customize(0);
  EXPECT_EQ(Run("CreateCharacter('Arthas')"), "");
  ASSERT_EQ(s_stub.Count("CreateCharacter"), 1u);
  ASSERT_EQ(s_stub.request.size(), 57u);
  EXPECT_STREQ((const char*)s_stub.request.data(), "Arthas");
  std::vector<uint8_t> values(s_stub.request.begin() + 48, s_stub.request.end());
  EXPECT_EQ(values, (std::vector<uint8_t>{1, 1, 0, (uint8_t)c.skinColor, (uint8_t)c.face, (uint8_t)c.hairStyle,
                                          (uint8_t)c.hairColor, (uint8_t)c.facialHair, 1}));
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_CREATE_CHARACTER);
  EXPECT_EQ(Events(), "OPEN_STATUS_DIALOG(CANCEL,);");
}

}  // namespace
